/*
 * Drives TRichEdit through a window: the tests type keys, send messages and call the control's
 * methods, then read back lines, attributes, files or painted pixels. The fixture shows a form
 * with one focused edit, which receives the typed keys. The attribute objects and the fixture's
 * format helpers work on the selection, so its position has to be right before a format is set or
 * read. Loads and saves pass through a conversion class, and two small classes here serve as a
 * working and a wrong one.
 */
#include "platform/richtext/richedit.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/controls/buttons.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/streams.h"
#include "tests/support/controlstest.h"
#include "tests/support/input.h"
#include "tests/support/tempfiles.h"
#include "tests/platform/controls/looks.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/scrollbars.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A conversion that stores text upper case and reads it back lower case,
// so a test sees which one a load or save went through.
class TCaseConversion : public TConversion {
    VELMORA_CLASS(TCaseConversion, TConversion)
public:
    TCaseConversion() = default;
    // The base class reads first and its count bounds the loop, so bytes past the end of a short
    // read stay untouched. Lower case also turns the stored \RTF back into \rtf, which the reader
    // needs since RTF control words are case sensitive.
    Integer ConvertReadStream(TStream* Stream, Byte* Buffer, Integer BufSize) override {
        const Integer n = TConversion::ConvertReadStream(Stream, Buffer, BufSize);
        for (Integer i = 0; i < n; ++i)
            if (Buffer[i] >= 'A' && Buffer[i] <= 'Z') Buffer[i] = Byte(Buffer[i] + 32);
        return n;
    }
    // Changes a copy, so the caller's buffer keeps its case. The length stays the same, so the
    // count the base class returns still fits BufSize.
    Integer ConvertWriteStream(TStream* Stream, Byte* Buffer, Integer BufSize) override {
        std::string up(reinterpret_cast<const char*>(Buffer), std::size_t(BufSize));
        for (char& c : up)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        return TConversion::ConvertWriteStream(Stream, reinterpret_cast<Byte*>(up.data()), BufSize);
    }
};

// Not a conversion at all.
class TNotAConversion : public TObject {
    VELMORA_CLASS(TNotAConversion, TObject)
public:
    TNotAConversion() = default;
};

// FForm owns FEdit, so deleting the form is enough to free both; further edits that tests make
// with FForm as owner go the same way.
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
        // Moves the selection and leaves it on this one character; a test that cares about the
        // selection has to set it again.
        SendMessage(FEdit->GetHandle(), EM_SETSEL, WPARAM(Pos), LPARAM(Pos + 1));
        TCharFormat2 cf;
        SendMessage(FEdit->GetHandle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        return cf.dwEffects;
    }
    // The mask keeps the other attributes as they are. The range stays selected afterwards, so
    // typing straight after this would replace it.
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
    test::TypeText(u"plain bold");
    Bold(6, 10);
    FEdit->SetModified(true);
    const HWND before = FEdit->GetHandle();
    // New scroll bars need other window styles, so the control makes a new window and must carry
    // text, formats and the modified flag across.
    FEdit->SetScrollBars(ssVertical);
    ASSERT_NE(FEdit->GetHandle(), before);
    EXPECT_EQ(Lines(), (std::vector<String>{u"plain bold"}));
    EXPECT_FALSE(EffectsAt(2) & CFE_BOLD);
    EXPECT_TRUE(EffectsAt(7) & CFE_BOLD);
    EXPECT_TRUE(FEdit->GetModified());
}

TEST_F(RichEditTest, LinesAreTheParagraphs) {
    TStrings* lines = FEdit->GetLines();
    // An empty edit has no lines, although its empty text is still one paragraph.
    EXPECT_EQ(lines->GetCount(), 0);
    lines->Add(u"first");
    lines->Add(u"second");
    lines->Insert(1, u"between");
    EXPECT_EQ(Lines(), (std::vector<String>{u"first", u"between", u"second"}));
    lines->Put(0, u"1st");
    lines->Delete(1);
    EXPECT_EQ(Lines(), (std::vector<String>{u"1st", u"second"}));
    // GetText ends the last line as well, and with LF where the document stores CR.
    EXPECT_EQ(lines->GetText(), u"1st\nsecond\n");
    lines->SetText(u"x\ny");
    EXPECT_EQ(Lines(), (std::vector<String>{u"x", u"y"}));
    // y has no mark after it, so Add has to end that line first or z would be joined to it.
    lines->Add(u"z");
    EXPECT_EQ(Lines(), (std::vector<String>{u"x", u"y", u"z"}));
    // Three lines make 0 to 2 the valid indexes for Get, Put and Delete; anything outside raises
    // instead of being clamped.
    EXPECT_THROW(lines->Get(3), EStringListError);
    EXPECT_THROW(lines->Delete(-1), EStringListError);
    EXPECT_THROW(lines->Insert(5, u"w"), EStringListError);
    EXPECT_THROW(lines->Put(3, u"w"), EStringListError);
    lines->Clear();
    EXPECT_EQ(lines->GetCount(), 0);
}

TEST_F(RichEditTest, LinesLoadAndSaveAsRtfOrPlainText) {
    test::TypeText(u"plain bold");
    Bold(6, 10);
    TBytesStream rtf;
    FEdit->GetLines()->SaveToStream(&rtf);
    const TBytes bytes = rtf.GetBytes();
    // The byte array can be longer than what was written, so GetSize sets where the text ends.
    const std::string saved(bytes.begin(), bytes.begin() + std::ptrdiff_t(rtf.GetSize()));
    EXPECT_EQ(saved.rfind("{\\rtf", 0), 0u) << saved;

    // Emptied first, so the text and the bold found afterwards can have come only from the stream.
    // Saving left that at its end, hence the return to position 0.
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

    // Set again because the load above may have changed the text before it failed; what is left
    // after broken RTF is not checked. A stream that fails while being read must leave the text
    // alone.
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
    test::TypeText(u"hello world");
    FEdit->SetSelStart(6);
    FEdit->SetSelLength(5);
    EXPECT_EQ(FEdit->GetSelText(), u"world");
    FEdit->SetSelText(u"there");
    EXPECT_EQ(Lines(), (std::vector<String>{u"hello there"}));
    // The new text is not left selected: the caret goes behind it, at 6 + 5.
    EXPECT_EQ(FEdit->GetSelStart(), 11);
    EXPECT_EQ(FEdit->GetSelLength(), 0);
    FEdit->SelectAll();
    EXPECT_EQ(FEdit->GetSelLength(), 11);
}

TEST_F(RichEditTest, SelAttributesChangeOnlyTheirOwnAttribute) {
    test::TypeText(u"abcdef");
    // The object looks at the selection when it is called, not when it was fetched, so this one
    // pointer serves through the moves below.
    TTextAttributes* sel = FEdit->GetSelAttributes();
    FEdit->SetSelStart(0);
    FEdit->SetSelLength(3);
    // Set changes one attribute and Holds reads it back. The cases run in order on the same three
    // characters, so later ones build on earlier ones: height 32 replaces size 18, and at 96 dots
    // an inch 32 pixels are 32 * 72 / 96 = 24 points.
    struct Case {
        const char* What;
        std::function<void()> Set;
        std::function<bool()> Holds;
    };
    const std::vector<Case> cases = {
        {"name", [&] { sel->SetName(u"Courier New"); }, [&] { return sel->GetName() == u"Courier New"; }},
        {"size", [&] { sel->SetSize(18); }, [&] { return sel->GetSize() == 18; }},
        {"height", [&] { sel->SetHeight(32); }, [&] { return sel->GetHeight() == 32 && sel->GetSize() == 24; }},
        {"style", [&] { sel->SetStyle(TFontStyles{fsBold, fsUnderline}); },
         [&] { return sel->GetStyle() == TFontStyles{fsBold, fsUnderline}; }},
        {"colour", [&] { sel->SetColor(clRed); }, [&] { return sel->GetColor() == clRed; }},
        {"automatic colour", [&] { sel->SetColor(clWindowText); }, [&] { return sel->GetColor() == clWindowText; }},
        {"charset", [&] { sel->SetCharset(204); }, [&] { return sel->GetCharset() == 204; }},
        {"pitch", [&] { sel->SetPitch(fpFixed); }, [&] { return sel->GetPitch() == fpFixed; }},
    };
    for (const Case& c : cases) {
        c.Set();
        EXPECT_TRUE(c.Holds()) << c.What;
    }
    // each attribute kept the others
    EXPECT_EQ(sel->GetName(), u"Courier New");
    EXPECT_EQ(sel->GetSize(), 24);
    EXPECT_EQ(sel->GetStyle(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(sel->GetCharset(), 204);
    EXPECT_TRUE(sel->GetConsistentAttributes().Contains(caBold));
    // the rest of the text kept its format; a selection across both differs
    FEdit->SetSelStart(3);
    FEdit->SetSelLength(3);
    EXPECT_TRUE(sel->GetStyle().Empty());
    FEdit->SelectAll();
    const TConsistentAttributes mixed = sel->GetConsistentAttributes();
    // Bold and face differ between the two halves. Italic is set in neither, so it counts as
    // consistent.
    EXPECT_FALSE(mixed.Contains(caBold));
    EXPECT_FALSE(mixed.Contains(caFace));
    EXPECT_TRUE(mixed.Contains(caItalic));
    // A size must be above zero, and a face name must fit the 32 characters of a LOGFONT, the
    // ending zero included; 40 do not.
    EXPECT_THROW(sel->SetSize(0), EConvertError);
    EXPECT_THROW(sel->SetName(String(40, u'x')), EConvertError);

    // the default attributes are what new text starts with
    FEdit->GetLines()->Clear();
    FEdit->GetDefAttributes()->SetName(u"Times New Roman");
    FEdit->GetDefAttributes()->SetSize(14);
    test::TypeText(u"new");
    FEdit->SelectAll();
    EXPECT_EQ(sel->GetName(), u"Times New Roman");
    EXPECT_EQ(sel->GetSize(), 14);
}

TEST_F(RichEditTest, ParagraphAttributesOfTheSelectedParagraphs) {
    FEdit->GetLines()->SetText(u"one\ntwo");
    FEdit->SetSelStart(0);
    // Like the selection attributes, this follows the selection: moving the caret into the second
    // line later makes the same pointer answer for that one.
    TParaAttributes* para = FEdit->GetParagraph();
    para->SetAlignment(taCenter);
    // First and left indent are set one after the other and both must read back as given, so
    // setting the left one may not shift the first.
    para->SetFirstIndent(36);
    para->SetLeftIndent(18);
    para->SetRightIndent(9);
    para->SetNumbering(nsBullet);
    // No count is given: setting stop 1 raises the count to 2 by itself. Lowering it to 1
    // afterwards keeps stop 0.
    para->SetTab(0, 72);
    para->SetTab(1, 144);
    EXPECT_EQ(para->GetAlignment(), taCenter);
    EXPECT_EQ(para->GetFirstIndent(), 36);
    EXPECT_EQ(para->GetLeftIndent(), 18);
    EXPECT_EQ(para->GetRightIndent(), 9);
    EXPECT_EQ(para->GetNumbering(), nsBullet);
    EXPECT_EQ(para->GetTabCount(), 2);
    EXPECT_EQ(para->GetTab(1), 144);
    para->SetTabCount(1);
    EXPECT_EQ(para->GetTabCount(), 1);
    EXPECT_EQ(para->GetTab(0), 72);
    // There is room for 32 stops, so 31 is the last index and 32 the largest count.
    EXPECT_THROW(para->SetTab(32, 10), ERangeError);
    EXPECT_THROW(para->SetTabCount(33), ERangeError);
    // the second paragraph kept its own
    FEdit->SetSelStart(5);
    EXPECT_EQ(para->GetAlignment(), taLeftJustify);
    EXPECT_EQ(para->GetNumbering(), nsNone);
    EXPECT_EQ(para->GetTabCount(), 0);
}

TEST_F(RichEditTest, SelectionAndProtectionEvents) {
    Integer changes = 0;
    FEdit->OnSelectionChange = [&](TObject*) { ++changes; };
    test::TypeText(u"guarded text");
    // Typing may report more than once, so just its having reported is checked; one arrow key must
    // give exactly one event.
    EXPECT_GT(changes, 0);
    changes = 0;
    test::KeyPress(VK_LEFT);
    EXPECT_EQ(changes, 1);

    FEdit->SetSelStart(0);
    FEdit->SetSelLength(7);
    // Covers the word guarded, 0 to 7. The caret then goes to 3, strictly inside, since typing at
    // an edge would not touch protected text.
    FEdit->GetSelAttributes()->SetProtected(true);
    FEdit->SetSelStart(3);
    FEdit->SetSelLength(0);
    // without a handler the protected text is kept
    test::TypeText(u"x");
    EXPECT_EQ(FEdit->GetLines()->Get(0), u"guarded text");
    bool allow = false;
    Integer askedFrom = -1;
    // allow is captured by reference, so the same handler refuses first and agrees later.
    FEdit->OnProtectChange = [&](TObject*, Integer StartPos, Integer, bool& AllowChange) {
        askedFrom = StartPos;
        AllowChange = allow;
    };
    test::TypeText(u"x");
    EXPECT_EQ(askedFrom, 3);
    EXPECT_EQ(FEdit->GetLines()->Get(0), u"guarded text");
    allow = true;
    test::TypeText(u"x");
    EXPECT_EQ(FEdit->GetLines()->Get(0), u"guaxrded text");
}

TEST_F(RichEditTest, FindTextInARange) {
    FEdit->GetLines()->SetText(u"Cat catalog cat");
    struct Case {
        const char16_t* Text;
        Integer Start, Length;
        TSearchTypes Options;
        Integer Found;
    };
    // Cat is at 0, catalog at 4 and cat at 12. Without options the capital C matches; matching
    // case moves the hit to 4, and whole words on top of that to 12. 1 + 15 runs past the end and
    // is accepted. Range 5..11 holds atalog, so nothing is found and the answer is -1.
    const Case cases[] = {
        {u"cat", 0, 15, {}, 0},
        {u"cat", 0, 15, {stMatchCase}, 4},
        {u"cat", 0, 15, {stWholeWord, stMatchCase}, 12},
        {u"cat", 1, 15, {}, 4},
        {u"cat", 5, 6, {}, -1},
        {u"dog", 0, 15, {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FEdit->FindText(c.Text, c.Start, c.Length, c.Options), c.Found) << c.Start;
    EXPECT_THROW(FEdit->FindText(u"cat", -1, 3, {}), ERangeError);
    EXPECT_THROW(FEdit->FindText(u"cat", 0, -3, {}), ERangeError);
}

TEST_F(RichEditTest, EditingSwitchesThroughTheControl) {
    FEdit->SetMaxLength(5);
    test::TypeText(u"abcdefgh");
    EXPECT_EQ(FEdit->GetLines()->Get(0), u"abcde");
    EXPECT_TRUE(FEdit->GetModified());
    EXPECT_TRUE(FEdit->GetCanUndo());
    // The five typed characters form a single undo step, so one call empties the edit.
    FEdit->Undo();
    EXPECT_EQ(FEdit->GetLines()->GetCount(), 0);

    // 0 lifts the limit; the pasted result has 14 characters, more than the 5 allowed before.
    FEdit->SetMaxLength(0);
    FEdit->GetLines()->SetText(u"copy me");
    FEdit->SelectAll();
    FEdit->CopyToClipboard();
    // Drops the selection and puts the caret at the end; with the text still selected the paste
    // would replace it, and copy me would be there just once.
    FEdit->SetSelStart(7);
    FEdit->PasteFromClipboard();
    EXPECT_EQ(FEdit->GetLines()->Get(0), u"copy mecopy me");

    FEdit->SetReadOnly(true);
    test::TypeText(u"z");
    EXPECT_EQ(FEdit->GetLines()->Get(0), u"copy mecopy me");
    // Turned off again, so that Enter below adds no line because of WantReturns and not because
    // the edit is read-only.
    FEdit->SetReadOnly(false);

    // switches that need a new window keep the text
    FEdit->SetHideSelection(false);
    EXPECT_TRUE(GetWindowLong(FEdit->GetHandle(), GWL_STYLE) & ES_NOHIDESEL);
    FEdit->SetWordWrap(false);
    EXPECT_EQ(FEdit->GetLines()->Get(0), u"copy mecopy me");
    FEdit->SetWantReturns(false);
    FEdit->SetSelStart(4);
    test::KeyPress(VK_RETURN);
    EXPECT_EQ(FEdit->GetLines()->GetCount(), 1);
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
    // Makes Notes anew from its class name, which works because TRichEdit is registered; the last
    // check looks that up.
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

namespace velmora {
namespace {

TEST_F(RichEditTest, HideScrollBarsOffKeepsThemDisabled) {
    FEdit->SetScrollBars(ssBoth);
    EXPECT_TRUE(FEdit->GetHideScrollBars());
    // The first state entry speaks for the bar as a whole; the later ones are for its arrows, page
    // areas and thumb.
    auto shown = [this](LONG bar) {
        TScrollBarInfo info;
        GetScrollBarInfo(FEdit->GetHandle(), bar, info);
        return !(info.rgstate[0] & STATE_SYSTEM_INVISIBLE);
    };
    // The edit is empty, so there is nothing to scroll and the bar stays hidden; with hiding off
    // it appears disabled.
    EXPECT_FALSE(shown(OBJID_VSCROLL));
    FEdit->SetHideScrollBars(false);
    EXPECT_TRUE(GetWindowLong(FEdit->GetHandle(), GWL_STYLE) & LONG(ES_DISABLENOSCROLL));
    EXPECT_TRUE(shown(OBJID_VSCROLL));
    EXPECT_TRUE(shown(OBJID_HSCROLL));
    FEdit->SetHideScrollBars(true);
    EXPECT_FALSE(shown(OBJID_VSCROLL));
}

TEST_F(RichEditTest, ResizeRequestsFollowTheTextsHeight) {
    std::vector<TRect> asked;
    FEdit->OnResizeRequest = [&](TObject* Sender, TRect Rect) {
        EXPECT_EQ(Sender, FEdit);
        asked.push_back(Rect);
    };
    test::TypeText(u"one");
    const std::size_t afterFirst = asked.size();
    test::TypeText(u"two"); // the same line: no new height
    EXPECT_EQ(asked.size(), afterFirst);
    test::KeyPress(VK_RETURN);
    ASSERT_FALSE(asked.empty());
    const TRect twoLines = asked.back();
    test::KeyPress(VK_RETURN);
    const TRect threeLines = asked.back();
    EXPECT_GT(threeLines.Height(), twoLines.Height());
    // The rectangle is as tall as the text. With lines of height h it goes from 2h to 3h, and the
    // step is half of 2h.
    EXPECT_EQ(threeLines.Height() - twoLines.Height(), twoLines.Height() / 2);
    TRect format;
    SendMessage(FEdit->GetHandle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(threeLines.Left, format.Left);
    EXPECT_EQ(threeLines.Top, format.Top);
    EXPECT_EQ(threeLines.Right, format.Right);
    // asked for again, the same height comes
    asked.clear();
    // The message asks outright, so the event comes although the height is unchanged.
    SendMessage(FEdit->GetHandle(), EM_REQUESTRESIZE, 0, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], threeLines);
    // a resize that follows the request asks no more
    FEdit->SetHeight(threeLines.Height() + 10);
    // A handler may set the control's height to what was asked; if that raised another request,
    // the two could call each other without end.
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(RichEditTest, ConversionsByDefaultAndByExtension) {
    EXPECT_EQ(FEdit->GetDefaultConverter(), TConversion::StaticClass());
    test::TTempFolder folder;
    const String plainFile = Utf8ToString(folder.File("a.rtf"));
    const String caseFile = Utf8ToString(folder.File("b.Case"));
    FEdit->GetLines()->SetText(u"Mixed Text");
    // no conversion registered: the bytes pass as they are
    FEdit->GetLines()->SaveToFile(plainFile);
    // Registered for the class as a whole, without a dot, and matched whatever the case: this
    // entry serves both b.Case and x.CASE.
    TCustomRichEdit::RegisterConversionFormat(u"case", TCaseConversion::StaticClass());
    EXPECT_EQ(TCustomRichEdit::ConversionFor(u"x.CASE"), TCaseConversion::StaticClass());
    EXPECT_EQ(TCustomRichEdit::ConversionFor(u"x.rtf"), nullptr);
    FEdit->GetLines()->SaveToFile(caseFile);
    // Reads the raw bytes through a plain file stream, past any conversion, so it shows what was
    // stored.
    auto fileText = [](const String& name) {
        TFileStream f(name, fmOpenRead);
        std::string bytes(std::size_t(f.GetSize()), '\0');
        f.ReadBuffer(bytes.data(), Int64(bytes.size()));
        return bytes;
    };
    EXPECT_NE(fileText(plainFile).find("Mixed Text"), std::string::npos);
    EXPECT_NE(fileText(caseFile).find("MIXED TEXT"), std::string::npos);
    EXPECT_NE(fileText(caseFile).find("{\\RTF"), std::string::npos); // it saw the RTF
    // read back through the registered one, the words come lower case; the
    // other file loads as it was
    FEdit->GetLines()->LoadFromFile(caseFile);
    // The capitals typed at first are lost: saving made them upper case and loading lower, so this
    // result shows that both ways went through the class.
    EXPECT_EQ(Lines(), (std::vector<String>{u"mixed text"}));
    FEdit->GetLines()->LoadFromFile(plainFile);
    EXPECT_EQ(Lines(), (std::vector<String>{u"Mixed Text"}));
    // as plain text too, and a stream takes the default conversion
    FEdit->SetPlainText(true);
    FEdit->GetLines()->SaveToFile(caseFile);
    EXPECT_EQ(fileText(caseFile), "MIXED TEXT\n");
    FEdit->GetLines()->LoadFromFile(caseFile);
    EXPECT_EQ(Lines(), (std::vector<String>{u"mixed text"}));
    FEdit->SetDefaultConverter(TCaseConversion::StaticClass());
    // A stream has no name and so no extension to look up, which leaves the default conversion.
    TStringStream in(u"LOUD");
    FEdit->GetLines()->LoadFromStream(&in);
    EXPECT_EQ(Lines(), (std::vector<String>{u"loud"}));
    FEdit->SetDefaultConverter(nullptr);
    EXPECT_EQ(FEdit->GetDefaultConverter(), TConversion::StaticClass());
    // only conversions, with an extension
    EXPECT_THROW(FEdit->SetDefaultConverter(TNotAConversion::StaticClass()), EInvalidOperation);
    EXPECT_THROW(TCustomRichEdit::RegisterConversionFormat(u"x", TNotAConversion::StaticClass()), EInvalidOperation);
    EXPECT_THROW(TCustomRichEdit::RegisterConversionFormat(u"", TCaseConversion::StaticClass()), EInvalidOperation);
    EXPECT_THROW(TCustomRichEdit::RegisterConversionFormat(u"x", nullptr), EInvalidOperation);
}

TEST_F(RichEditTest, TheFontBecomesTheDefaultFormatWhenTheWindowIsMade) {
    auto* edit = new TRichEdit(FForm);
    // The edit has no parent yet, so the font is set before there is a window; SetParent then
    // makes one, and the font is copied into its default format.
    edit->GetFont()->SetName(u"Courier New");
    edit->GetFont()->SetSize(14);
    edit->GetFont()->SetStyle({fsItalic});
    edit->GetFont()->SetColor(clRed);
    edit->SetParent(FForm);
    EXPECT_EQ(edit->GetDefAttributes()->GetName(), u"Courier New");
    EXPECT_EQ(edit->GetDefAttributes()->GetSize(), 14);
    EXPECT_EQ(edit->GetDefAttributes()->GetStyle(), TFontStyles{fsItalic});
    EXPECT_EQ(edit->GetDefAttributes()->GetColor(), clRed);
    // typed text takes it
    edit->SetFocus();
    test::TypeText(u"typed");
    edit->SetSelStart(0);
    edit->SetSelLength(5);
    EXPECT_EQ(edit->GetSelAttributes()->GetName(), u"Courier New");
    EXPECT_EQ(edit->GetSelAttributes()->GetSize(), 14);
    EXPECT_EQ(edit->GetSelAttributes()->GetColor(), clRed);
    // a later font is the default from then on; the typed text keeps its own
    edit->GetFont()->SetSize(20);
    EXPECT_EQ(edit->GetDefAttributes()->GetSize(), 20);
    EXPECT_EQ(edit->GetSelAttributes()->GetSize(), 14);
}

// The control's look follows the active style: its own colour under the
// system look, the style's edit colour under a custom one.
TEST_F(RichEditTest, FormattedTextInEveryLookThroughTheControl) {
    FEdit->SetBounds(10, 10, 300, 150);
    auto* coloured = new TRichEdit(FForm);
    coloured->SetParent(FForm);
    coloured->SetBounds(10, 170, 300, 40);
    coloured->SetColor(clYellow);
    coloured->GetLines()->SetText(u"A yellow control");
    // Holds a centred, a justified, a bulleted and a right-aligned paragraph, with bold, italic,
    // underline, colour and two fonts, so a snapshot shows many kinds of formatting at once.
    TStringStream rtf(
        u"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red200\\green0\\blue0;}"
        u"\\qc\\b\\fs28 Centred title\\b0\\fs20\\par\\pard\\qj Justified text that runs long enough to wrap "
        u"over more than one line, with {\\i italics}, {\\ul underlines} and {\\cf1 colour}.\\par"
        u"\\pard{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'B7}}\\fi-360\\li720 a bullet\\par"
        u"\\pard\\qr\\f1 right, fixed pitch}");
    FEdit->GetLines()->LoadFromStream(&rtf);
    // The title and its mark take 0 to 13, so the selection lies in the justified text and is in
    // the snapshot as well.
    FEdit->SetSelStart(16);
    FEdit->SetSelLength(20);
    FEdit->SetFocus();
    // a point inside each control, right of any text
    const TPoint editBack = test::SurfacePoint(FEdit, {290, 140});
    const TPoint yellowBack = test::SurfacePoint(coloured, {290, 30});
    for (const test::TLookCase& look : test::AllLooks()) {
        SCOPED_TRACE(look.Name);
        look.Apply();
        // Frames and child windows are included, since the border is checked too, and Pump lets
        // the painting happen before pixels are read.
        RedrawWindow(FForm->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        Pump();
        TSurface* surface = GetWindowSurface(FForm->GetHandle());
        ASSERT_NE(surface, nullptr);
        test::SaveSnapshot(*surface, std::string("richedit-control-") + look.Name);
        const COLORREF editColour = test::PixelAt(*surface, editBack.X, editBack.Y);
        const COLORREF yellowColour = test::PixelAt(*surface, yellowBack.X, yellowBack.Y);
        if (TStyleManager::IsCustomStyleActive()) {
            const COLORREF styled = ColorToRGB(StyleServices()->GetStyleColor(scEdit));
            EXPECT_EQ(editColour, styled);
            EXPECT_EQ(yellowColour, styled);
        } else {
            EXPECT_EQ(editColour, ColorToRGB(clWindow));
            EXPECT_EQ(yellowColour, ColorToRGB(clYellow));
        }
        // the window's border is painted: its corner is neither the form's
        // face nor the text's background
        const TPoint corner = test::SurfacePoint(coloured, {-2, -2});
        // The point at -2, -2 lies outside the client area, in the border; three more up and left
        // is outside the control, on the form.
        const COLORREF edge = test::PixelAt(*surface, corner.X, corner.Y);
        EXPECT_NE(edge, yellowColour);
        EXPECT_NE(edge, test::PixelAt(*surface, corner.X - 3, corner.Y - 3));
    }
    // without seClient the style leaves the control its own colour
    coloured->SetStyleElements({seFont, seBorder});
    RedrawWindow(FForm->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    Pump();
    TSurface* surface = GetWindowSurface(FForm->GetHandle());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(test::PixelAt(*surface, yellowBack.X, yellowBack.Y), ColorToRGB(clYellow));
    // Theme and style belong to the whole process, so they are set back here, or later tests would
    // be drawn in the last look.
    SetAppThemed(false);
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
}

} // namespace
} // namespace velmora
