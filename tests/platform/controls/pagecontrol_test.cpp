/*
 * Checks that a page control keeps its pages, tabs and the keyboard focus in step, whether the
 * change comes from code, a click, Ctrl+Tab or a form file. The fixture shows a form holding one
 * page control with three pages, each with a focusable field, and hooks handlers that append to
 * Events and obey Refuse. Tests drive the control and then compare the active page with the
 * recorded events. Events gathers entries until it is cleared, so a test empties it before a step
 * whose events it checks afresh. Pages read from text live on forms of their own, and the closing
 * tests look at what is painted.
 */
#include "platform/controls/pagecontrol.h"

#include "tests/support/canvastrace.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/rtl/streams.h"
#include "platform/windows/focus.h"
#include "platform/windows/keyboard.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/formtext.h"

#include <memory>
#include <string>

namespace velmora {
namespace {

using test::LooksTest;

// A control that takes the focus.
class TField : public TWinControl {
    VELMORA_CLASS(TField, TWinControl)
public:
    explicit TField(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }
};

class PageControlTest : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 400, 300)));
        Pages = new TPageControl(Form.get());
        Pages->SetBounds(10, 10, 300, 200);
        Pages->SetParent(Form.get());
        // Sheets[i] and Fields[i] belong together, and at the start i is also the page index and
        // the tab index. Tests that hide, move or free pages break that match, so they name pages
        // through Sheets and not through a number.
        for (const Char* caption : {u"&All", u"&Searched", u"By &Value"}) {
            auto* sheet = new TTabSheet(Form.get());
            sheet->SetCaption(caption);
            sheet->SetPageControl(Pages);
            Sheets.push_back(sheet);
            // The form owns the field but the sheet is its parent. Focus in the field therefore
            // counts as focus inside the page, which the Ctrl+Tab test depends on.
            auto* field = new TField(Form.get());
            field->SetBounds(5, 5, 80, 20);
            field->SetParent(sheet);
            Fields.push_back(field);
        }
        Pump();
        // Hooked up after the pages are in place, so Events starts empty. The index is read while
        // the old page is still active: going from page 0 to page 1 records "changing 0" and then
        // "change 1".
        Pages->OnChanging = [this](TObject* Sender, bool& Allow) {
            EXPECT_EQ(Sender, Pages);
            Events.push_back("changing " + std::to_string(Pages->GetActivePageIndex()));
            // Only ever turns Allow off. With Refuse false the value passed in stays as it was.
            Allow = Allow && !Refuse;
        };
        Pages->OnChange = [this](TObject*) { Events.push_back("change " + std::to_string(Pages->GetActivePageIndex())); };
    }
    // Index counts visible tabs, not pages. The click lands in the middle of the tab: edges at 10
    // and 50 give x = 30. An index without a tab has an empty rectangle; the assertion then leaves
    // this helper without clicking, but the calling test runs on.
    void ClickTab(Integer Index) {
        const TRect r = Pages->TabRect(Index);
        ASSERT_FALSE(r.IsEmpty());
        Click(Pages, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    std::unique_ptr<TForm> Form;
    TPageControl* Pages = nullptr;
    std::vector<TTabSheet*> Sheets;
    std::vector<TField*> Fields;
    std::vector<std::string> Events;
    bool Refuse = false;
};

TEST_F(PageControlTest, PagesJoinByParentAndOnlyTheActiveOneShows) {
    ASSERT_EQ(Pages->GetPageCount(), 3);
    EXPECT_EQ(Pages->GetPages(1), Sheets[1]);
    EXPECT_THROW(Pages->GetPages(3), EListError);
    EXPECT_EQ(Pages->GetActivePage(), Sheets[0]) << "the first page becomes the active one";
    EXPECT_EQ(Sheets[2]->GetPageControl(), Pages);
    EXPECT_EQ(Sheets[2]->GetParent(), Pages);
    // Lists visibility in the order of Sheets, not in page order, and reads the vector afresh at
    // each call.
    auto showing = [&] {
        std::vector<bool> v;
        for (TTabSheet* s : Sheets) v.push_back(s->GetVisible());
        return v;
    };
    EXPECT_EQ(showing(), (std::vector<bool>{true, false, false}));
    // The active page fills the area below the tabs.
    const TRect display = Pages->GetDisplayRect();
    EXPECT_EQ(Sheets[0]->GetBoundsRect(), display);
    EXPECT_GT(display.Top, Pages->TabRect(0).Bottom);

    // From code: no events.
    Pages->SetActivePageIndex(2);
    EXPECT_EQ(Pages->GetActivePage(), Sheets[2]);
    EXPECT_EQ(showing(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(Events.empty());
    // Both bad requests, an index past the last page and a sheet that belongs to no page control,
    // must throw before anything changes. The check after them shows that page 2 is still active.
    EXPECT_THROW(Pages->SetActivePageIndex(3), EListError);
    TTabSheet stray(nullptr);
    EXPECT_THROW(Pages->SetActivePage(&stray), EInvalidOperation);
    EXPECT_EQ(Pages->GetActivePage(), Sheets[2]);

    // Hidden tabs are left out of the tab indexes.
    Sheets[1]->SetTabVisible(false);
    // Hiding the middle tab leaves tabs 0 and 1 for Sheets[0] and Sheets[2]. The active page is
    // still Sheets[2], so the control's own tab index drops from 2 to 1 without a page change.
    EXPECT_EQ(Sheets[1]->GetTabIndex(), -1);
    EXPECT_EQ(Sheets[2]->GetTabIndex(), 1);
    EXPECT_EQ(Pages->GetTabIndex(), 1);
    Pages->SetTabIndex(0);
    EXPECT_EQ(Pages->GetActivePage(), Sheets[0]);
    // Three pages but two visible tabs: the limit is the number of tabs, so 2 is already out of
    // range.
    EXPECT_THROW(Pages->SetTabIndex(2), EListError);
    Sheets[1]->SetTabVisible(true);

    // Moving a page moves its tab.
    Sheets[2]->SetPageIndex(0);
    // The order is now Sheets[2], Sheets[0], Sheets[1], which puts Sheets[0] at index 1.
    EXPECT_EQ(Pages->GetPages(0), Sheets[2]);
    EXPECT_EQ(Sheets[0]->GetPageIndex(), 1);
    // An index past the end is cut to the last place, here 2, where GetPages would throw. This
    // also restores the first order.
    Sheets[2]->SetPageIndex(99);
    EXPECT_EQ(Sheets[2]->GetPageIndex(), 2);

    // A freed active page hands over to the next one; a page moved elsewhere
    // leaves the control.
    delete Sheets[0];
    // The vectors hold plain pointers, so the freed sheet's entry has to go, and its field's entry
    // with it to keep the two vectors aligned. From here Sheets[0] is the former second page.
    Sheets.erase(Sheets.begin());
    Fields.erase(Fields.begin());
    EXPECT_EQ(Pages->GetPageCount(), 2);
    EXPECT_EQ(Pages->GetActivePage(), Sheets[0]);
    EXPECT_TRUE(Sheets[0]->GetVisible());
    // Membership follows the parent: giving the sheet another parent is enough to take it out of
    // the page list.
    Sheets[1]->SetParent(Form.get());
    EXPECT_EQ(Sheets[1]->GetPageControl(), nullptr);
    EXPECT_EQ(Pages->GetPageCount(), 1);
}

TEST_F(PageControlTest, AClickOnATabAsksOnChangingThenChanges) {
    ClickTab(1);
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    EXPECT_EQ(Events, (std::vector<std::string>{"changing 0", "change 1"}));
    EXPECT_TRUE(Pages->Focused()) << "a click on the tabs focuses the control";
    Events.clear();

    // Refused: the page stays and no change is told.
    Refuse = true;
    ClickTab(2);
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    EXPECT_EQ(Events, (std::vector<std::string>{"changing 1"}));
    Refuse = false;
    Events.clear();

    // The active tab again, or a click beside the tabs: nothing.
    ClickTab(1);
    // At x = 297 of 300 and y = 5 the point is level with the tabs but to the right of the last
    // one.
    Click(Pages, {Pages->GetWidth() - 3, 5});
    EXPECT_TRUE(Events.empty());
    // The handler may free the page it is asked about.
    Pages->OnChanging = [&](TObject*, bool&) {
        delete Sheets[2];
        Sheets.pop_back();
    };
    ClickTab(2);
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    EXPECT_EQ(Pages->GetPageCount(), 2);
}

TEST_F(PageControlTest, CtrlTabTurnsThePagesFromInside) {
    Fields[0]->SetFocus();
    PressKey(VK_TAB, {ssCtrl});
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    EXPECT_FALSE(Fields[0]->Focused()) << "the focus leaves the page that went";
    // The focus goes to the page control itself, not to the field on the new page. Further
    // Ctrl+Tab presses therefore still reach it.
    EXPECT_TRUE(Pages->Focused());
    PressKey(VK_TAB, {ssCtrl});
    // Two presses go from page 1 to 2 and from 2 back to 0.
    PressKey(VK_TAB, {ssCtrl});
    EXPECT_EQ(Pages->GetActivePage(), Sheets[0]) << "wraps round";
    PressKey(VK_TAB, {ssCtrl, ssShift});
    EXPECT_EQ(Pages->GetActivePage(), Sheets[2]);
    // Four turns, two entries each: 0 to 1, 1 to 2, 2 to 0, and with Shift 0 to 2.
    EXPECT_EQ(Events, (std::vector<std::string>{"changing 0", "change 1", "changing 1", "change 2", "changing 2",
                                                "change 0", "changing 0", "change 2"}));
    Events.clear();

    // Hidden tabs are skipped; a refusal keeps the page.
    Sheets[0]->SetTabVisible(false);
    // Page 2 is active and page 0 has no tab, so the step forward wraps past 0 and lands on page
    // 1.
    PressKey(VK_TAB, {ssCtrl});
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    Refuse = true;
    // Puts the focus back inside the page, so that the refused turn can be seen to leave it there.
    Fields[1]->SetFocus();
    PressKey(VK_TAB, {ssCtrl});
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    EXPECT_TRUE(Fields[1]->Focused());
    Refuse = false;

    // A control that will not let the focus go keeps its page.
    Fields[1]->OnExit = [](TObject*) { throw EInvalidOperation(u"Fill in the field"); };
    Events.clear();
    PressKey(VK_TAB, {ssCtrl});
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    EXPECT_TRUE(Sheets[1]->GetVisible());
    EXPECT_FALSE(Sheets[2]->GetVisible());
    EXPECT_TRUE(Fields[1]->Focused());
    // Without this, moving the focus to the outside field below would run the throwing handler
    // again.
    Fields[1]->OnExit = nullptr;

    // From a control outside the page control, Ctrl+Tab does nothing here.
    auto* outside = new TField(Form.get());
    // The page control ends at x = 310, so this field stands clear of it.
    outside->SetBounds(320, 10, 50, 20);
    outside->SetParent(Form.get());
    outside->SetFocus();
    Events.clear();
    PressKey(VK_TAB, {ssCtrl});
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    EXPECT_TRUE(Events.empty());
}

TEST_F(PageControlTest, TabsAtTheBottomAndOnSeveralRows) {
    const TRect top = Pages->GetDisplayRect();
    Pages->SetTabPosition(tpBottom);
    const TRect bottom = Pages->GetDisplayRect();
    // With the tabs below, the page area moves up by what they took at the top and keeps its
    // height. The sheet is resized at once, with no messages pumped in between.
    EXPECT_LT(bottom.Top, top.Top);
    EXPECT_EQ(bottom.Height(), top.Height());
    EXPECT_GT(Pages->TabRect(0).Top, bottom.Bottom);
    EXPECT_EQ(Sheets[0]->GetBoundsRect(), bottom);
    ClickTab(2);
    EXPECT_EQ(Pages->GetActivePage(), Sheets[2]);

    // Too narrow for one row: more rows with MultiLine, the tabs' row
    // count shrinking the pages.
    Pages->SetTabPosition(tpTop);
    Pages->SetWidth(120);
    // Narrowing alone does not wrap the tabs; that needs MultiLine.
    EXPECT_EQ(Pages->GetRowCount(), 1);
    Pages->SetMultiLine(true);
    EXPECT_GT(Pages->GetRowCount(), 1);
    EXPECT_GT(Pages->GetDisplayRect().Top, top.Top);
    // With three rows of height 20, for example, tab 2 would start 40 below tab 0.
    EXPECT_EQ(Pages->TabRect(2).Top, Pages->TabRect(0).Top + (Pages->GetRowCount() - 1) * Pages->TabRect(0).Height())
        << "the last tab on the last row";
    // IndexOfTabAt must undo TabRect: a point two pixels inside each tab's corner gives back that
    // tab's index.
    for (Integer i = 0; i < 3; ++i) EXPECT_EQ(Pages->IndexOfTabAt(Pages->TabRect(i).Left + 2, Pages->TabRect(i).Top + 2), i);
    EXPECT_EQ(Pages->IndexOfTabAt(-5, -5), -1);
    // An index past the last tab gives an empty rectangle and no exception; ClickTab relies on
    // this.
    EXPECT_TRUE(Pages->TabRect(3).IsEmpty());
}

TEST_F(PageControlTest, PagesAreReadFromAFormFile) {
    // The reader finds classes by the names in the text, so they have to be registered before it
    // runs.
    RegisterClasses({TPageControl::StaticClass(), TTabSheet::StaticClass()});
    // ActivePage names tsSearched before that object appears in the text, so the reference can
    // only be settled once the pages have been read.
    const String text = u"object Form1: TForm\n"
                        u"  object FieldTabSet: TPageControl\n"
                        u"    Left = 0\n"
                        u"    Top = 0\n"
                        u"    Width = 200\n"
                        u"    Height = 150\n"
                        u"    ActivePage = tsSearched\n"
                        u"    TabPosition = tpBottom\n"
                        u"    object tsAll: TTabSheet\n"
                        u"      Caption = '&All'\n"
                        u"    end\n"
                        u"    object tsSearched: TTabSheet\n"
                        u"      Caption = '&Searched'\n"
                        u"    end\n"
                        u"  end\n"
                        u"end\n";
    auto form = std::make_unique<TForm>(nullptr);
    test::ReadFormText(text, form.get());
    auto* pages = dynamic_cast<TPageControl*>(form->FindComponent(u"FieldTabSet"));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->GetPageCount(), 2);
    EXPECT_EQ(pages->GetPages(0)->GetName(), u"tsAll");
    EXPECT_EQ(pages->GetActivePage(), pages->GetPages(1));
    EXPECT_FALSE(pages->GetPages(0)->GetVisible());
    EXPECT_TRUE(pages->GetPages(1)->GetVisible());
    EXPECT_EQ(pages->GetTabPosition(), tpBottom);

    TBytesStream out;
    // Written in binary form and turned back into text, so the checks can search for whole
    // property lines. The active page is written by name.
    WriteComponent(&out, form.get());
    const String written = ObjectBinaryToText(out.GetBytes());
    EXPECT_NE(written.find(u"ActivePage = tsSearched"), String::npos);
    EXPECT_NE(written.find(u"object tsAll: TTabSheet"), String::npos);
    EXPECT_EQ(written.find(u"Align ="), String::npos) << "pages fill their control by default";

    // Without ActivePage the first page shows.
    String noActive = text;
    // The line to remove has 28 characters: 4 spaces, 23 for the assignment and 1 line break.
    noActive.erase(noActive.find(u"    ActivePage = tsSearched\n"), 28);
    auto form2 = std::make_unique<TForm>(nullptr);
    test::ReadFormText(noActive, form2.get());
    auto* pages2 = dynamic_cast<TPageControl*>(form2->FindComponent(u"FieldTabSet"));
    ASSERT_NE(pages2, nullptr);
    EXPECT_EQ(pages2->GetActivePageIndex(), 0);
}

// Owner-drawn tabs: the handler paints each visible tab (the active one
// too, grown) and the caption is not drawn for it.
TEST_F(PageControlTest, OwnerDrawnTabsArePaintedByTheHandler) {
    // Making the second of two visible tabs active shows that Active follows the page and not the
    // first tab drawn.
    Pages->SetActivePageIndex(1);
    Sheets[2]->SetTabVisible(false);
    std::vector<std::pair<Integer, bool>> drawn;
    Pages->OnDrawTab = [&](TObject* Control, Integer TabIndex, const TRect& Rect, bool Active) {
        EXPECT_EQ(Control, Pages);
        EXPECT_FALSE(Rect.IsEmpty());
        drawn.push_back({TabIndex, Active});
    };
    Pages->Repaint();
    EXPECT_TRUE(drawn.empty()) << "only with OwnerDraw";
    Pages->SetOwnerDraw(true);
    // Opened after the first Repaint, whose normally drawn captions would otherwise be in the
    // trace.
    test::TTraceScope scope;
    Pages->Repaint();
    EXPECT_EQ(drawn, (std::vector<std::pair<Integer, bool>>{{0, false}, {1, true}}));
    const std::vector<String> texts = test::TracedTexts(scope.Trace());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), u"Searched"), texts.end());
}

TEST_F(PageControlTest, PaintsInEveryLook) {
    Pages->SetActivePageIndex(1);
    // Ends the upper control at y = 150, leaving room for the second one at 160.
    Pages->SetHeight(140);
    auto* bottom = new TPageControl(Form.get());
    bottom->SetBounds(10, 160, 300, 90);
    bottom->SetTabPosition(tpBottom);
    bottom->SetParent(Form.get());
    for (const Char* caption : {u"By &Value", u"By &Range"}) {
        auto* sheet = new TTabSheet(Form.get());
        sheet->SetCaption(caption);
        sheet->SetPageControl(bottom);
    }
    // One number of colours for each picture; a nearly blank one fails.
    for (std::size_t colours : SnapshotInEveryLook(Form.get(), "pagecontrol")) EXPECT_GT(colours, 4u);
}

} // namespace
} // namespace velmora
