#pragma once

#include <map>
#include <string>

namespace qrn {

// The French texts of the technical dossier by key (every key begins with "dossier."). Built once
// on first use, never changed. The text service merges them into its French table; the dossier
// writer takes from here the French text of a key that its input lacks. No JUCE: the dossier
// writer is plain C++.
const std::map<std::string, std::string>& dossierFrenchText();

}  // namespace qrn
