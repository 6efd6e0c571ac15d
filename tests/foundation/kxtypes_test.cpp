/*
 * Checks the small types the grid code builds on: ordinals and names of enumerations, the property
 * tables of two classes, and the helper that runs an edit's protected key handler from outside.
 * The property tests write through run-time type information and read through the C++ accessor, or
 * the other way round, so a property tied to the wrong member shows up. The tests share no state
 * and build their own objects.
 */
#include "foundation/kxtypes.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/edit.h"
#include "platform/windows/keyboard.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

class KxTypesTest : public VelmoraTest {};

TEST_F(KxTypesTest, EnumerationsKeepTheirStoredOrderAndNames) {
    // The number is the ordinal of one member, so an item inserted ahead of it changes the number
    // and fails the line.
    EXPECT_EQ(Integer(kxgwSpacesInWords), 3);
    EXPECT_EQ(Integer(wtoGridSelected), 9);
    EXPECT_EQ(Integer(ofoCancelOnEscape), 2);
    EXPECT_EQ(Integer(stNone), 2);
    EXPECT_EQ(TkxOnFilterOptions{ofoEnabled}.Bits(), 1u);
    EXPECT_EQ(GetEnumName(TypeInfo<TkxEditAlignment>(), 1), u"eaRightAlignEditing");
    EXPECT_EQ(GetEnumName(TypeInfo<TkxGridSortType>(), 0), u"stAscending");
}

TEST_F(KxTypesTest, FormPositionIsAlwaysStored) {
    TkxFormPosition p;
    for (const char16_t* name : {u"Left", u"Top", u"Width", u"Height"}) {
        PPropInfo info = GetPropInfo(&p, name);
        ASSERT_NE(info, nullptr) << StringToUtf8(name);
        // With no default there is no value that saving could leave out, so a coordinate of 0 is
        // stored too.
        EXPECT_FALSE(info->HasDefault);
        EXPECT_TRUE(IsStoredProp(&p, info));
    }
    SetOrdProp(&p, u"Width", 640);
    EXPECT_EQ(p.GetWidth(), 640);
    p.SetTop(-5);
    EXPECT_EQ(GetOrdProp(&p, u"top"), -5); // names ignore case
}

TEST_F(KxTypesTest, MarginsDefaultToZero) {
    TkxMargins m;
    for (const char16_t* name : {u"Left", u"Top", u"Right", u"Bottom"}) {
        PPropInfo info = GetPropInfo(&m, name);
        ASSERT_NE(info, nullptr) << StringToUtf8(name);
        EXPECT_TRUE(info->HasDefault);
        EXPECT_EQ(info->Default, 0);
        EXPECT_EQ(GetOrdProp(&m, info), 0);
    }
    SetOrdProp(&m, u"Bottom", 3);
    EXPECT_EQ(m.GetBottom(), 3);
}

// An edit that handles some keys itself.
class TArrowEdit : public TEdit {
    VELMORA_CLASS(TArrowEdit, TEdit)
public:
    using TEdit::TEdit;
    std::vector<Word> Seen;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override {
        Seen.push_back(Key);
        // Seen already holds the original key when Key is zeroed, and the inherited call comes
        // after, so OnKeyDown hears 0 for Alt+Down.
        if (Key == VK_DOWN && Shift.Contains(ssAlt)) Key = 0;
        TEdit::KeyDown(Key, Shift);
    }
};

TEST_F(KxTypesTest, AnEditsKeyDownCanBeRunFromOutside) {
    TArrowEdit edit(nullptr);
    std::vector<Word> events;
    edit.OnKeyDown = [&](TObject*, Word& Key, TShiftState) { events.push_back(Key); };
    Word key = VK_DOWN;
    TkxCheatCastKeyDown::KeyDownOf(&edit, key, TShiftState{ssAlt}); // the edit's own override runs
    EXPECT_EQ(key, 0);
    key = VK_UP;
    TkxCheatCastKeyDown::KeyDownOf(&edit, key, TShiftState{});
    EXPECT_EQ(key, VK_UP);
    EXPECT_EQ(edit.Seen, (std::vector<Word>{VK_DOWN, VK_UP}));
    EXPECT_EQ(events, (std::vector<Word>{0, VK_UP}));
}

} // namespace
} // namespace velmora
