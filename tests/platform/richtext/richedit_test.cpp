#include "platform/richtext/richedit.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/controls/buttons.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/streams.h"
#include "tests/support/controlstest.h"
#include "tests/support/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

class RichEditTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        FForm = ShowForm();
        FEdit = new TRichEdit(FForm);
        FEdit->SetParent(FForm);
        FEdit->SetBounds(10, 10, 300, 150);
        FEdit->SetFocus();
        Pump();
    }
    void TearDown() override {
        delete FForm;
        ControlsTest::TearDown();
    }
    std::vector<String> Lines() {
        std::vector<String> out;
        for (Integer i = 0; i < FEdit->GetLines()->GetCount(); ++i) out.push_back(FEdit->GetLines()->Get(i));
        return out;
    }
    // The effects of the character at Pos.
    DWORD EffectsAt(Integer Pos) {
        SendMessage(FEdit->GetHandle(), EM_SETSEL, WPARAM(Pos), LPARAM(Pos + 1));
        TCharFormat2 cf;
        SendMessage(FEdit->GetHandle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        return cf.dwEffects;
    }
    void Bold(Integer From, Integer To) {
        SendMessage(FEdit->GetHandle(), EM_SETSEL, WPARAM(From), LPARAM(To));
        TCharFormat2 cf;
        cf.dwMask = CFM_BOLD;
        cf.dwEffects = CFE_BOLD;
        SendMessage(FEdit->GetHandle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    }

    TForm* FForm = nullptr;
    TRichEdit* FEdit = nullptr;
};

TEST_F(RichEditTest, TheWindowIsARichEditAndKeepsItsFormatsAcrossANewWindow) {
    TypeText(u"plain bold");
    Bold(6, 10);
    FEdit->SetModified(true);
    const HWND before = FEdit->GetHandle();
    FEdit->SetScrollBars(ssNone);
    ASSERT_NE(FEdit->GetHandle(), before);
    EXPECT_FALSE(GetWindowLong(FEdit->GetHandle(), GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(Lines(), (std::vector<String>{u"plain bold"}));
    EXPECT_FALSE(EffectsAt(2) & CFE_BOLD);
    EXPECT_TRUE(EffectsAt(7) & CFE_BOLD);
    EXPECT_TRUE(FEdit->GetModified());
}

TEST_F(RichEditTest, LinesAreTheParagraphs) {
    TStrings* lines = FEdit->GetLines();
    EXPECT_EQ(lines->GetCount(), 0);
    lines->Add(u"first");
    lines->Add(u"second");
    lines->Insert(1, u"between");
    EXPECT_EQ(Lines(), (std::vector<String>{u"first", u"between", u"second"}));
    lines->Put(0, u"1st");
    lines->Delete(1);
    EXPECT_EQ(Lines(), (std::vector<String>{u"1st", u"second"}));
    EXPECT_EQ(lines->GetText(), u"1st\nsecond\n");
    lines->SetText(u"x\ny");
    EXPECT_EQ(Lines(), (std::vector<String>{u"x", u"y"}));
    lines->Add(u"z");
    EXPECT_EQ(Lines(), (std::vector<String>{u"x", u"y", u"z"}));
    EXPECT_THROW(lines->Get(3), EStringListError);
    EXPECT_THROW(lines->Delete(-1), EStringListError);
    EXPECT_THROW(lines->Insert(5, u"w"), EStringListError);
    EXPECT_THROW(lines->Put(3, u"w"), EStringListError);
    lines->Clear();
    EXPECT_EQ(lines->GetCount(), 0);
}

TEST_F(RichEditTest, LinesLoadAndSaveAsRtfOrPlainText) {
    TypeText(u"plain bold");
    Bold(6, 10);
    TBytesStream rtf;
    FEdit->GetLines()->SaveToStream(&rtf);
    const TBytes bytes = rtf.GetBytes();
    const std::string saved(bytes.begin(), bytes.begin() + std::ptrdiff_t(rtf.GetSize()));
    EXPECT_EQ(saved.rfind("{\\rtf", 0), 0u) << saved;

    FEdit->GetLines()->Clear();
    rtf.SetPosition(0);
    FEdit->GetLines()->LoadFromStream(&rtf);
    EXPECT_EQ(Lines(), (std::vector<String>{u"plain bold"}));
    EXPECT_TRUE(EffectsAt(7) & CFE_BOLD);

    // plain text: the RTF is read as characters, and saved as them
    FEdit->SetPlainText(true);
    rtf.SetPosition(0);
    FEdit->GetLines()->LoadFromStream(&rtf);
    EXPECT_EQ(FEdit->GetLines()->Get(0).rfind(u"{\\rtf", 0), 0u);
    FEdit->GetLines()->SetText(u"one\r\ntwo");
    TBytesStream text;
    FEdit->GetLines()->SaveToStream(&text);
    const TBytes tb = text.GetBytes();
    EXPECT_EQ(std::string(tb.begin(), tb.begin() + std::ptrdiff_t(text.GetSize())), "one\ntwo\n");
}

TEST_F(RichEditTest, BrokenRtfRaisesAndAFailingStreamKeepsTheText) {
    FEdit->GetLines()->SetText(u"kept");
    TStringStream broken(u"{\\rtf1 {\\b unclosed");
    EXPECT_THROW(FEdit->GetLines()->LoadFromStream(&broken), EReadError);

    FEdit->GetLines()->SetText(u"kept");
    // a stream that fails as it is read
    class TFailing : public TStream {
    public:
        Integer Read(void*, Integer) override { throw EReadError(u"gone"); }
        Integer Write(const void*, Integer) override { throw EWriteError(u"gone"); }
        Int64 Seek(Int64, TSeekOrigin) override { return 0; }
    } failing;
    EXPECT_THROW(FEdit->GetLines()->LoadFromStream(&failing), EReadError);
    EXPECT_EQ(Lines(), (std::vector<String>{u"kept"}));
    EXPECT_THROW(FEdit->GetLines()->SaveToStream(&failing), EWriteError);
}

TEST_F(RichEditTest, SelectionThroughTheControl) {
    TypeText(u"hello world");
    FEdit->SetSelStart(6);
    FEdit->SetSelLength(5);
    EXPECT_EQ(FEdit->GetSelText(), u"world");
    FEdit->SetSelText(u"there");
    EXPECT_EQ(Lines(), (std::vector<String>{u"hello there"}));
    EXPECT_EQ(FEdit->GetSelStart(), 11);
    EXPECT_EQ(FEdit->GetSelLength(), 0);
    FEdit->SelectAll();
    EXPECT_EQ(FEdit->GetSelLength(), 11);
}

TEST_F(RichEditTest, AFormFileKeepsTheLinesAndSwitches) {
    auto root = std::make_unique<TForm>(nullptr);
    root->SetName(u"Host");
    auto* edit = new TRichEdit(root.get());
    edit->SetName(u"Notes");
    edit->SetParent(root.get());
    edit->GetLines()->SetText(u"alpha\r\nbeta");
    edit->SetWantTabs(true);
    edit->SetScrollBars(ssVertical);
    TBytesStream out;
    WriteComponent(&out, root.get());
    const String text = ObjectBinaryToText(out.GetBytes());
    EXPECT_NE(text.find(u"object Notes: TRichEdit"), String::npos);

    auto back = std::make_unique<TForm>(nullptr);
    TBytesStream in(out.GetBytes());
    ReadComponent(&in, back.get());
    auto* edit2 = dynamic_cast<TRichEdit*>(back->FindComponent(u"Notes"));
    ASSERT_NE(edit2, nullptr);
    EXPECT_EQ(edit2->GetLines()->GetText(), u"alpha\nbeta\n");
    EXPECT_TRUE(edit2->GetWantTabs());
    EXPECT_EQ(edit2->GetScrollBars(), ssVertical);
    EXPECT_EQ(GetClass(u"TRichEdit"), TRichEdit::StaticClass());
}

} // namespace
} // namespace velmora
