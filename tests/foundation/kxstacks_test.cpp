/*
 * Checks the string and pointer stacks through push, pop and count, including pops from an empty
 * stack and a pointer stack deleted while it still holds an item.
 */
#include "foundation/kxstacks.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

using test::VelmoraTest;

class KxStacksTest : public VelmoraTest {};

TEST_F(KxStacksTest, StringStackIsLastInFirstOut) {
    TStackStr stack;
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(stack.pop(), u""); // empty: an empty string, nothing raised
    stack.push(u"a");
    stack.push(u"");
    stack.push(u"c");
    stack.push(u"a"); // duplicates are kept
    EXPECT_EQ(stack.count(), 4);
    EXPECT_EQ(stack.pop(), u"a");
    EXPECT_EQ(stack.pop(), u"c");
    // This empty string is the second item pushed, whereas the last pop below gets the same value
    // from an empty stack; count() tells the two apart.
    EXPECT_EQ(stack.pop(), u"");
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.pop(), u"a");
    EXPECT_EQ(stack.pop(), u"");
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(KxStacksTest, PointerStackDoesNotOwnItsItems) {
    int a = 1, b = 2;
    auto* stack = new TStackPtr;
    EXPECT_EQ(stack->pop(), nullptr);
    stack->push(&a);
    stack->push(nullptr);
    stack->push(&b);
    EXPECT_EQ(stack->count(), 3);
    EXPECT_EQ(stack->pop(), &b);
    EXPECT_EQ(stack->pop(), nullptr);
    EXPECT_EQ(stack->count(), 1);
    delete stack; // &a is left alone
    EXPECT_EQ(a, 1);
}

} // namespace
} // namespace velmora
