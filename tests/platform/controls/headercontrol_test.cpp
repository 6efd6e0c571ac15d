/*
 * Drives a three-section header control with simulated mouse input and checks its hit testing,
 * width limits, drag tracking, clicks, loading from form text and painting. The fixture shows a
 * form with the header on it and hooks handlers that turn the header's notifications into short
 * strings in one shared list. A test makes a gesture, then compares that list with the expected
 * sequence, so order and widths are checked together. Tests that make several gestures clear the
 * list between them.
 */
#include "platform/controls/headercontrol.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/rtl/streams.h"
#include "platform/windows/input.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/formtext.h"
#include "tests/support/input.h"

#include <memory>
#include <string>

namespace velmora {
namespace {

using test::LooksTest;

class HeaderControlTest : public LooksTest {
protected:
    // Three sections of 80 put the right edges at 80, 160 and 240, and the numbers in the tests
    // rest on that. The header gets the form as its owner and is not deleted here.
    void SetUp() override {
        LooksTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 400, 200)));
        Header = new THeaderControl(Form.get());
        Header->SetParent(Form.get());
        for (const Char* text : {u"Name", u"Position", u"Size"}) {
            THeaderSection* s = Header->GetSections()->Add();
            s->SetText(text);
            s->SetWidth(80);
        }
        Pump();
        // The handlers are attached only after the sections are built and the messages pumped, so
        // nothing from the set-up lands in Events.
        Header->OnSectionTrack = [this](THeaderControl* Sender, THeaderSection* Section, Integer Width,
                                        TSectionTrackState State) {
            EXPECT_EQ(Sender, Header);
            // Indexed by the state's numeric value, so the names must stay in the order of
            // TSectionTrackState.
            static const char* names[] = {"begin", "move", "end"};
            Events.push_back(std::string(names[State]) + " " + std::to_string(Section->GetIndex()) + " " +
                             std::to_string(Width));
        };
        Header->OnSectionResize = [this](THeaderControl*, THeaderSection* Section) {
            Events.push_back("resize " + std::to_string(Section->GetIndex()) + " " + std::to_string(Section->GetWidth()));
        };
        Header->OnSectionClick = [this](THeaderControl*, THeaderSection* Section) {
            Events.push_back("click " + std::to_string(Section->GetIndex()));
        };
    }
    // Takes an x in the header's client coordinates and gives a screen point at half its height,
    // as the simulated mouse works in screen coordinates.
    TPoint At(Integer X) { return Header->ClientToScreen({X, Header->GetHeight() / 2}); }
    THeaderSection* Section(Integer Index) { return Header->GetSections()->GetItems(Index); }
    std::unique_ptr<TForm> Form;
    THeaderControl* Header = nullptr;
    std::vector<std::string> Events;
};

TEST_F(HeaderControlTest, SectionsRunLeftToRightWithDividersAtTheirEdges) {
    EXPECT_EQ(Header->GetAlign(), alTop);
    EXPECT_EQ(Section(1)->GetLeft(), 80);
    EXPECT_EQ(Section(2)->GetRight(), 240);
    struct TCase {
        Integer X, Section, Divider;
    };
    // A divider is caught from both sides of its edge: around 80, x = 77 and x = 83 both give
    // divider 0, though the sections under them are 0 and 1. At 242 there is no section left, yet
    // the last divider can still be caught.
    const TCase cases[] = {{0, 0, -1}, {40, 0, -1}, {77, 0, 0}, {80, 1, 0}, {83, 1, 0},
                           {85, 1, -1}, {239, 2, 2}, {242, -1, 2}, {300, -1, -1}};
    for (const TCase& c : cases) {
        EXPECT_EQ(Header->SectionAt(c.X), c.Section) << c.X;
        EXPECT_EQ(Header->DividerAt(c.X), c.Divider) << c.X;
    }
    // A section shrunk to nothing is still widened from its divider.
    Section(1)->SetWidth(0);
    // Dividers 0 and 1 now both lie at 80. The later one has to win, or the empty section could
    // not be pulled open again.
    EXPECT_EQ(Header->DividerAt(80), 1);

    // Widths stay within the limits, and the limits keep each other in order.
    Section(0)->SetMinWidth(20);
    Section(0)->SetMaxWidth(100);
    Section(0)->SetWidth(5);
    EXPECT_EQ(Section(0)->GetWidth(), 20);
    Section(0)->SetWidth(500);
    EXPECT_EQ(Section(0)->GetWidth(), 100);
    // Lowering the maximum below the current width pulls the width along, from 100 to 60.
    Section(0)->SetMaxWidth(60);
    EXPECT_EQ(Section(0)->GetWidth(), 60);
    // A minimum of 70 is above the maximum of 60, so the maximum is raised to 70 and the width
    // follows.
    Section(0)->SetMinWidth(70);
    EXPECT_EQ(Section(0)->GetMaxWidth(), 70);
    EXPECT_EQ(Section(0)->GetWidth(), 70);
    Section(0)->SetMinWidth(-4);
    EXPECT_EQ(Section(0)->GetMinWidth(), 0);
}

TEST_F(HeaderControlTest, DraggingADividerResizesItsSection) {
    // The width follows the distance moved, not the pointer's place: pressed one pixel left of the
    // edge, 109 - 79 = 30 is added to 80. Three steps give three moves of 10.
    test::DragTo(At(79), At(109), 3);
    EXPECT_EQ(Section(0)->GetWidth(), 110);
    EXPECT_EQ(Section(1)->GetLeft(), 110);
    EXPECT_EQ(Events, (std::vector<std::string>{"begin 0 80", "move 0 90", "move 0 100", "move 0 110", "end 0 110",
                                                "resize 0 110"}));
    EXPECT_EQ(Header->GetTrackingSection(), -1);
    Events.clear();

    // The limits hold while dragging.
    Section(1)->SetMinWidth(30);
    Section(1)->SetMaxWidth(120);
    // Section 1 now runs from 110 to 190. The drag asks for 80 - 169, which is below zero, and
    // stops at the minimum of 30.
    test::DragTo(At(189), At(20), 2);
    EXPECT_EQ(Section(1)->GetWidth(), 30);
    // The edge is now at 140; 30 + 241 = 271 is cut to the maximum of 120.
    test::DragTo(At(139), At(380), 2);
    EXPECT_EQ(Section(1)->GetWidth(), 120);
    Events.clear();

    // Dragged out and back to where it began: tracked, not resized.
    test::MouseDown(At(309));
    // Section 2 ends at 310 by now, and 21 pixels to the right make 80 into 101.
    test::MouseMove(At(330));
    test::MouseMove(At(309));
    test::MouseUp(At(309));
    test::ProcessInput();
    EXPECT_EQ(Events, (std::vector<std::string>{"begin 2 80", "move 2 101", "move 2 80", "end 2 80"}));
    // No click comes of a divider drag.
    for (const std::string& e : Events) EXPECT_EQ(e.rfind("click", 0), std::string::npos);
}

TEST_F(HeaderControlTest, APressAndReleaseOnASectionClicksIt) {
    // The points lie well away from the dividers at 80 and 160, since a press near one would start
    // a drag instead.
    Click(Header, {40, 5});
    Click(Header, {120, 5});
    EXPECT_EQ(Events, (std::vector<std::string>{"click 0", "click 1"}));
    Events.clear();
    // Released over another section, or on a section that does not click:
    // nothing.
    test::DragTo(At(40), At(120), 2);
    Section(2)->SetAllowClick(false);
    Click(Header, {200, 5});
    // Beside the sections: nothing either.
    Click(Header, {320, 5});
    EXPECT_TRUE(Events.empty());
}

TEST_F(HeaderControlTest, SectionsAreReadFromAFormFile) {
    // The reader meets the control only as a class name in the text, so the class has to be
    // registered before the form is read.
    RegisterClasses({THeaderControl::StaticClass()});
    const String text = u"object Form1: TForm\n"
                        u"  object StatusHeaderOld: THeaderControl\n"
                        u"    Hint = 'Table Name and current record position'\n"
                        u"    Sections = <\n"
                        u"      item\n"
                        u"        MinWidth = 40\n"
                        u"        Width = 150\n"
                        u"      end\n"
                        u"      item\n"
                        u"        Alignment = taCenter\n"
                        u"        Text = 'Record'\n"
                        u"        Width = 90\n"
                        u"      end>\n"
                        u"    Style = hsFlat\n"
                        u"  end\n"
                        u"end\n";
    auto form = std::make_unique<TForm>(nullptr);
    test::ReadFormText(text, form.get());
    auto* header = dynamic_cast<THeaderControl*>(form->FindComponent(u"StatusHeaderOld"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetStyle(), hsFlat);
    ASSERT_EQ(header->GetSections()->GetCount(), 2);
    EXPECT_EQ(header->GetSections()->GetItems(0)->GetWidth(), 150);
    EXPECT_EQ(header->GetSections()->GetItems(0)->GetMinWidth(), 40);
    EXPECT_EQ(header->GetSections()->GetItems(1)->GetText(), u"Record");
    EXPECT_EQ(header->GetSections()->GetItems(1)->GetAlignment(), taCenter);
}

TEST_F(HeaderControlTest, PaintsInEveryLook) {
    Section(1)->SetAlignment(taCenter);
    Section(2)->SetAlignment(taRightJustify);
    auto* flat = new THeaderControl(Form.get());
    flat->SetStyle(hsFlat);
    flat->SetParent(Form.get());
    flat->GetSections()->Add()->SetText(u"Flat");
    {
        test::TTraceScope trace;
        // Only this header is repainted inside the trace, so the text of the flat one does not
        // appear in the list.
        Header->Repaint();
        EXPECT_EQ(test::TracedTexts(trace.Trace()), (std::vector<String>{u"Name", u"Position", u"Size"}));
    }
    for (std::size_t colours : SnapshotInEveryLook(Form.get(), "headercontrol")) EXPECT_GT(colours, 3u);
}

} // namespace
} // namespace velmora
