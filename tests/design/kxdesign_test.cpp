/*
 * Checks how a form's position is saved to the registry under a dialog's name and restored from
 * it. The tests run against one simulated 1920 by 1080 monitor and a form at a known place. Store
 * writes values directly and Stored reads back what a save has left, so that saving and restoring
 * can be checked apart from each other.
 */
#include "design/kxdesign.h"

#include "platform/classes/registry.h"
#include "platform/controls/forms.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/sysmetrics.h"
#include "tests/support/fixture.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

class DesignPositionTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        test::VelmoraTest::SetUp();
        // The second rectangle is the work area, 40 pixels shorter than the monitor.
        SetMonitors({{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040)}});
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 120, 400, 300);
    }
    void TearDown() override {
        Form.reset();
        SetMonitors({});
        test::VelmoraTest::TearDown();
    }
    static void Store(const String& Dialog, const std::vector<std::pair<String, String>>& Values) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(u"\\Software\\Daskette\\VelmoraSydney\\Designers\\" + Dialog, true));
        for (const auto& [name, value] : Values) reg.WriteString(name, value);
    }
    static String Stored(const String& Dialog, const String& Name) {
        TRegistry reg;
        // The marker tells a dialog without a key apart from one whose value is empty.
        if (!reg.OpenKeyReadOnly(u"\\Software\\Daskette\\VelmoraSydney\\Designers\\" + Dialog)) return u"<none>";
        return reg.ReadString(Name);
    }
    TRect Bounds() const { return Form->GetBoundsRect(); }
    std::unique_ptr<TForm> Form;
};

TEST_F(DesignPositionTest, SavedPositionComesBackPerDialog) {
    EXPECT_EQ(DesignRegistryKey(), u"Software\\Daskette\\VelmoraSydney");
    kxSaveFormPosition(Form.get(), u"GridColumns");
    EXPECT_EQ(Stored(u"GridColumns", u"PositionX"), u"100");
    EXPECT_EQ(Stored(u"GridColumns", u"PositionY"), u"120");
    EXPECT_EQ(Stored(u"GridColumns", u"Width"), u"400");
    EXPECT_EQ(Stored(u"GridColumns", u"Height"), u"300");
    Form->SetBounds(300, 310, 420, 330);
    kxSaveFormPosition(Form.get(), u"SelectColumnsForm");

    auto other = std::make_unique<TForm>(nullptr);
    other->SetBounds(0, 0, 200, 200);
    kxRestoreFormPosition(other.get(), u"GridColumns");
    // The stored size is added to the stored corner: 100 + 400 and 120 + 300 give 500 and 420.
    EXPECT_EQ(other->GetBoundsRect(), Rect(100, 120, 500, 420));
    kxRestoreFormPosition(other.get(), u"SelectColumnsForm");
    EXPECT_EQ(other->GetBoundsRect(), Rect(300, 310, 720, 640));
}

TEST_F(DesignPositionTest, StoredValuesAreLimitedAndKeptOnScreen) {
    // Apart from -1, which leaves the form's value, positions below 0 become 0 and sizes below 50
    // become 50. Then the form is moved, not shrunk, to fit: X 1900 with width 400 would end at
    // 2300, so the left edge becomes 1920 - 400 = 1520. Y 1000 becomes 1080 - 300 = 780, measured
    // on the whole monitor and not the work area.
    struct TCase {
        const char* Name;
        std::vector<std::pair<String, String>> Values;
        TRect Expected;
    } cases[] = {
        {"negative position becomes 0", {{u"PositionX", u"-20"}, {u"PositionY", u"-5"}}, Rect(0, 0, 400, 300)},
        {"small size becomes 50", {{u"Width", u"10"}, {u"Height", u"0"}}, Rect(100, 120, 150, 170)},
        {"-1 keeps the form's value", {{u"PositionX", u"-1"}, {u"Width", u"-1"}}, Rect(100, 120, 500, 420)},
        {"past the right edge", {{u"PositionX", u"1900"}}, Rect(1520, 120, 1920, 420)},
        {"past the bottom edge", {{u"PositionY", u"1000"}}, Rect(100, 780, 500, 1080)},
        {"larger than the screen stays at its corner", {{u"Width", u"2500"}, {u"Height", u"1200"}},
         Rect(0, 0, 2500, 1200)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A case stores just some of the values, so what the case before it stored must go first.
        TRegistry().DeleteKey(u"\\Software\\Daskette\\VelmoraSydney\\Designers\\CollectionEditor");
        Form->SetBounds(100, 120, 400, 300);
        Store(u"CollectionEditor", c.Values);
        kxRestoreFormPosition(Form.get(), u"CollectionEditor");
        EXPECT_EQ(Bounds(), c.Expected);
    }
}

TEST_F(DesignPositionTest, NothingStoredOnlyKeepsTheFormOnScreen) {
    Form->SetBounds(1800, 900, 400, 300);
    kxRestoreFormPosition(Form.get(), u"Nothing");
    EXPECT_EQ(Bounds(), Rect(1520, 780, 1920, 1080));
}

TEST_F(DesignPositionTest, ValueThatIsNoIntegerRaisesAfterTheOnesBefore) {
    Store(u"GridColumns", {{u"PositionX", u"40"}, {u"PositionY", u"abc"}, {u"Width", u"600"}});
    EXPECT_THROW(kxRestoreFormPosition(Form.get(), u"GridColumns"), EConvertError);
    // The left edge was read and set before the bad value raised; the width comes after it, so it
    // keeps 400 instead of 600.
    EXPECT_EQ(Form->GetLeft(), 40);
    EXPECT_EQ(Form->GetWidth(), 400);
}

} // namespace
} // namespace velmora
