// The title block of the current circuit: one per circuit, shared by its memories, its counter,
// single fields and the one-time offer of the user's details.

#include "tests/plugin/session_fixture.h"

namespace {

using qrn_test::Prepared;

// Every text differs from the others, so an index that wrote the wrong field would show in the
// comparisons after the loop.
TEST(TitleBlock, FieldsByIndex)
{
    Prepared t;
    auto& p = *t.p;
    EXPECT_EQ(p.titleBlock(), qrn::TitleBlock{});

    const char* const texts[] = {"Titre", "Desc", "Auteur", "Société", "Lieu", "B", "2024-05-01", "2024-06-01"};
    for (int field = 0; field < 8; ++field) {
        SCOPED_TRACE(field);
        // Read afresh for each field, so every first write must raise the counter by exactly one
        // and the repeated write must leave it there.
        const int counter = p.view().titleBlockCounter();
        p.setTitleField(field, texts[field]);
        EXPECT_EQ(p.view().titleBlockCounter(), counter + 1);
        p.setTitleField(field, texts[field]);
        EXPECT_EQ(p.view().titleBlockCounter(), counter + 1) << "the same text again changes nothing";
    }
    // Read once all eight are written: indices 0 to 7 stand for title, description, author,
    // company, site, revision, created and revised, and none has overwritten another.
    const qrn::TitleBlock block = p.titleBlock();
    EXPECT_EQ(block.title, "Titre");
    EXPECT_EQ(block.description, "Desc");
    EXPECT_EQ(block.author, "Auteur");
    EXPECT_EQ(block.company, "Société");
    EXPECT_EQ(block.site, "Lieu");
    EXPECT_EQ(block.revision, "B");
    EXPECT_EQ(block.created, "2024-05-01");
    EXPECT_EQ(block.revised, "2024-06-01");

    const int counter = p.view().titleBlockCounter();
    // 8 and -1 lie just outside the valid range on either side; both are ignored without touching
    // the block or its counter.
    p.setTitleField(8, "x");
    p.setTitleField(-1, "x");
    EXPECT_EQ(p.titleBlock(), block);
    EXPECT_EQ(p.view().titleBlockCounter(), counter);
    EXPECT_EQ(p.editCount(), 0) << "a title block is no edit of the circuit";
}

// The block belongs to the circuit: changing memory keeps it, changing circuit swaps it, and
// coming back finds the earlier one intact.
TEST(TitleBlock, OnePerCircuitSharedByItsMemories)
{
    Prepared t;
    auto& p = *t.p;
    p.setTitleField(0, "Kit");
    p.selectMemory(1);
    EXPECT_EQ(p.titleBlock().title, "Kit");
    p.selectSchematic("briquecloche");
    EXPECT_EQ(p.titleBlock(), qrn::TitleBlock{});
    p.setTitleField(0, "Cloche");
    p.selectSchematic("quarnelkit");
    EXPECT_EQ(p.titleBlock().title, "Kit");

    // setTitleBlock does not compare: every call counts.
    const int counter = p.view().titleBlockCounter();
    // Writes back the very block just read, which setTitleField would have ignored as unchanged.
    p.setTitleBlock(p.titleBlock());
    EXPECT_EQ(p.view().titleBlockCounter(), counter + 1);
}

TEST(TitleBlock, PrefillOffersTheUsersDetailsOnce)
{
    {
        SCOPED_TRACE("nothing to offer");
        Prepared t;
        auto& p = *t.p;
        // Three empty texts do not use up the offer: the flag stays false, so the next call can
        // still fill the author.
        p.prefillTitleBlock("", "", "");
        EXPECT_FALSE(p.titleBlock().prefilled);
        EXPECT_EQ(p.view().titleBlockCounter(), 0);
        p.prefillTitleBlock("Ana", "", "");
        EXPECT_EQ(p.titleBlock().author, "Ana");
        EXPECT_TRUE(p.titleBlock().prefilled);
    }
    {
        SCOPED_TRACE("fields already written are kept");
        Prepared t;
        auto& p = *t.p;
        // Index 2 is the author, so the prefill below finds that field taken and fills only
        // company and site.
        p.setTitleField(2, "Bea");
        p.prefillTitleBlock("Ana", "Orvell", "Lyon");
        qrn::TitleBlock block = p.titleBlock();
        EXPECT_EQ(block.author, "Bea");
        EXPECT_EQ(block.company, "Orvell");
        EXPECT_EQ(block.site, "Lyon");
        EXPECT_TRUE(block.prefilled);

        // Once offered, never again, even after the user cleared the fields.
        p.setTitleField(3, "");
        // Taken after the clearing, which counts as a change itself, so the check below sees only
        // what the second offer does.
        const int counter = p.view().titleBlockCounter();
        p.prefillTitleBlock("Ana", "Orvell", "Lyon");
        EXPECT_EQ(p.titleBlock().company, "");
        EXPECT_EQ(p.view().titleBlockCounter(), counter);

        // Another circuit's title block is offered them afresh.
        p.selectSchematic("briquecreux");
        // The prefilled flag is part of each circuit's own block, so the first circuit's used
        // offer does not hold back this one.
        p.prefillTitleBlock("Ana", "Orvell", "Lyon");
        EXPECT_EQ(p.titleBlock().author, "Ana");
    }
}

}  // namespace
