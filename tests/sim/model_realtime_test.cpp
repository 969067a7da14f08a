/*
 * Replaces the program's global new and delete with versions over malloc, aligned_alloc and free
 * that bump one shared atomic counter. A test reads the counter before and after a stretch of
 * code, and the difference is the heap traffic in between. One test applies this to repeated
 * assemble and discretize calls on a network at the size limits, with all storage made beforehand;
 * the other shows that the counter moves at all.
 */
#include "sim/model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "tests/sim/model_test_circuits.h"

// Every global allocation function of this program counts itself, so a test can prove that a
// stretch of code allocates nothing at all.
namespace {
// Counts releases of non-null pointers as well as allocations, so a matched new and delete adds 2
// instead of cancelling out.
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhaustion here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Counted once, inside the scalar form it forwards to.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void* operator new(std::size_t size, std::align_val_t align)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at alignment 64
    // become 163 / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
namespace {
// Every delete form ends here, because free takes memory from both malloc and aligned_alloc and
// needs neither size nor alignment.
void release(void* p) noexcept
{
    if (p)
        allocations.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

namespace {

using qrn::Taper;
using qrn::testing::CircuitBuilder;

// The largest network the engine takes: 64 terminals (the source's inner node, the input, the
// output, 45 wipers and 16 capacitor nodes) and 16 capacitors, so 81 unknowns and 17
// right-hand sides, with pots on every knob slot.
CircuitBuilder largestCircuit()
{
    CircuitBuilder c;
    for (int i = 0; i < 45; ++i) {
        const std::string wiper = "w" + std::to_string(i);
        const Taper taper = static_cast<Taper>(i % 3);
        // Slots repeat every six pots, and only the first pot on a slot creates its control, so
        // the default rotations come from pots 0 to 5 (0.0 to 0.5).
        c.pot("P" + std::to_string(i + 1), "in", wiper, "gnd", 10000 + 1000 * i, taper, i % 6, 0.1 * (i % 10));
        c.resistor("R" + std::to_string(i + 1), wiper, "out", 22000);
    }
    for (int i = 0; i < 16; ++i) {
        const std::string node = "n" + std::to_string(i);
        c.resistor("RC" + std::to_string(i + 1), "out", node, 1000 + 100 * i);
        c.capacitor("C" + std::to_string(i + 1), node, "gnd", 1e-8 * (i + 1));
    }
    return c;
}

TEST(ModelRealtime, AssembleAndDiscretizeAllocateNothingAtTheLargestSize)
{
    const CircuitBuilder c = largestCircuit();
    const auto structure = qrn::buildStructure(c.s, c.setup(600, 10000));
    ASSERT_TRUE(structure->ok) << structure->error;
    // Fails if the circuit no longer reaches the limits, as the zero count below would then cover
    // less than the worst case.
    ASSERT_EQ(structure->terminalCount, qrn::kMaxTerminals);
    ASSERT_EQ(structure->reactiveElements.size(), static_cast<size_t>(qrn::kMaxReactive));

    // Heap objects are made before the first counter reading, so their own allocations stay out of
    // the difference.
    auto workspace = std::make_unique<qrn::Workspace>();
    auto model = std::make_unique<qrn::FixedModel>();
    auto discrete = std::make_unique<qrn::FixedModel>();
    qrn::KnobPositions knobs{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};

    const long before = allocations.load();
    bool assembled = true;
    for (int pass = 0; pass < 20; ++pass) {
        // Each pass moves one slot to a new value, from 0 up to 0.95, so no assembly repeats the
        // previous knob positions.
        knobs[static_cast<size_t>(pass % 6)] = 0.05 * pass;
        // The call stands left of &&, so it still runs after an earlier pass has failed.
        assembled = qrn::assemble(*structure, knobs, *workspace, *model) && assembled;
        qrn::discretize(*model, 44100.0 * 4, *discrete);
    }
    // Read before the checks, whose own allocations must not count.
    const long during = allocations.load() - before;

    EXPECT_EQ(during, 0);
    EXPECT_TRUE(assembled);
    EXPECT_EQ(model->n, qrn::kMaxReactive);
    EXPECT_EQ(discrete->n, qrn::kMaxReactive);
}

TEST(ModelRealtime, CounterSeesAllocations)
{
    // Guards the test above against a counter that never counts.
    const long before = allocations.load();
    // Still alive at the reading below, so the allocation alone has to move the counter.
    auto p = std::make_unique<qrn::FixedModel>();
    EXPECT_GT(allocations.load() - before, 0);
    EXPECT_EQ(p->n, 0);
}

}  // namespace
