#include "richedit/kxriched.h"
#include "richedit/kxruler.h"

#include "buttons/kxtrackicon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/forms.h"
#include "platform/printing/printers.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/messages.h"
#include "tests/support/controlstest.h"
#include "tests/support/tempfiles.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

class KxRichEditTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        edit = new TkxCustomRichEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(0, 40, 400, 200);
        ruler = new TkxRulerPanel(form.get());
        ruler->SetParent(form.get());
        ruler->SetBounds(0, 0, 400, 40);
    }
    void TearDown() override {
        form.reset();
        test::ControlsTest::TearDown();
    }
    void Zoom(DWORD numerator, DWORD denominator) {
        edit->Perform(EM_SETZOOM, WPARAM(numerator), LPARAM(denominator));
    }
    static void Load(TkxCustomRichEdit* e, const TBytes& bytes) {
        TBytesStream s(bytes);
        e->GetLines()->LoadFromStream(&s);
    }
    static TBytes Ascii(const std::string& s) { return TBytes(s.begin(), s.end()); }
    // Whether the characters from Start to Start + Length are bold throughout.
    static bool Bold(TCustomRichEdit* e, Integer Start, Integer Length) {
        e->SetSelStart(Start);
        e->SetSelLength(Length);
        return e->GetSelAttributes()->GetStyle().Contains(fsBold) &&
               e->GetSelAttributes()->GetConsistentAttributes().Contains(caBold);
    }
    std::unique_ptr<TForm> form;
    TkxCustomRichEdit* edit = nullptr;
    TkxRulerPanel* ruler = nullptr;
};

const char* const kBoldRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 plain \\b bold\\b0  end}";

// ---- zoom, gutter and line width

TEST_F(KxRichEditTest, ZoomFactorIsReadFromTheControlAndKept) {
    // No window yet: nothing read, the factor is 1.
    EXPECT_FALSE(edit->HandleAllocated());
    EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), 1);
    edit->HandleNeeded();
    Zoom(3, 2);
    EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), 1.5);
    Zoom(0, 0); // no zoom
    EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), 1);
    Zoom(5, 4);
    EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), 1.25);
    // Without its window the control answers what it read last.
    edit->SetParent(nullptr);
    EXPECT_FALSE(edit->HandleAllocated());
    EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), 1.25);
}

TEST_F(KxRichEditTest, ZoomIsSetWithinItsRangeAndOutlivesTheWindow) {
    edit->HandleNeeded();
    DWORD num = 0, den = 0;
    edit->SetZoomFactor(2.5);
    edit->Perform(EM_GETZOOM, WPARAM(&num), LPARAM(&den));
    EXPECT_EQ(num, 2500u);
    EXPECT_EQ(den, 1000u);
    EXPECT_EQ(edit->ZoomPixelsPerInch(), Integer(2.5 * edit->ScreenPixelsPerInch));
    // 64, 1/64 and beyond are refused before anything is sent.
    for (Double z : {64.0, 1.0 / 64, 70.0, 0.0, -2.0}) {
        SCOPED_TRACE(z);
        edit->SetZoomFactor(z);
        EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), 2.5);
    }
    // A new window is zoomed as the old one was.
    edit->RecreateWnd();
    edit->HandleNeeded();
    EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), 2.5);
    // 1 is no zoom: 0/0.
    edit->SetZoomFactor(1);
    edit->Perform(EM_GETZOOM, WPARAM(&num), LPARAM(&den));
    EXPECT_EQ(num, 0u);
    EXPECT_EQ(den, 0u);
    EXPECT_DOUBLE_EQ(edit->GetZoomFactor(), 1);
}

TEST_F(KxRichEditTest, GutterMovesTheTextRightAndTellsTheRuler) {
    edit->HandleNeeded();
    Integer changes = 0;
    edit->OnGutterWidthChange = [&](TObject*) { ++changes; };
    TRect before;
    edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&before));
    edit->SetGutterWidth(30);
    TRect after;
    edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&after));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(after.Left, edit->GetEffectiveGutterWidth() - 2);
    EXPECT_GT(after.Left, before.Left);
    edit->SetGutterWidth(30); // no change, no event
    EXPECT_EQ(changes, 1);
    // Without a window the width is only kept.
    edit->SetParent(nullptr);
    edit->SetGutterWidth(10);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit->GetGutterWidth(), 10);
}

TEST_F(KxRichEditTest, PrinterWidthLaysLinesOutAtThePrintableWidth) {
    // letter paper less an inch of margin each side: 6.5 inches of line
    edit->SetEditWidth(rewPrinterSize);
    EXPECT_EQ(edit->GetEditWidth(), rewPrinterSize);
    EXPECT_EQ(edit->EffectiveEditWidth(), rewPrinterSize);
    edit->HandleNeeded();
    EXPECT_EQ(edit->GetRightMargin(), Integer(6.5 * edit->ScreenPixelsPerInch - 1));
    // A4 through the paper size: 8.268 inches wide
    edit->SetPrintPageSize(DMPAPER_A4);
    EXPECT_EQ(edit->GetRightMargin(), Integer(6.268 * edit->ScreenPixelsPerInch - 1));
    // in window-width mode the window decides
    edit->SetEditWidth(rewWindowSize);
    TRect r;
    edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.Right, edit->GetClientRect().Right - 2);
}

TEST_F(KxRichEditTest, RightMarginSetsTheLineWidth) {
    edit->HandleNeeded();
    edit->GetLines()->SetText(String(200, u'w'));
    const Integer wide = Integer(edit->Perform(EM_GETLINECOUNT, 0, 0));
    edit->SetRightMargin(100);
    EXPECT_EQ(edit->GetRightMargin(), 100);
    EXPECT_GT(Integer(edit->Perform(EM_GETLINECOUNT, 0, 0)), wide);
    edit->SetRightMargin(-5); // ignored
    EXPECT_EQ(edit->GetRightMargin(), 100);
    EXPECT_EQ(edit->PixelsToTwips(edit->ScreenPixelsPerInch), 1440);
    EXPECT_EQ(edit->TwipsToPixels(1440), edit->ScreenPixelsPerInch);
}

TEST_F(KxRichEditTest, RulerMarkersFollowTheRichEditZoom) {
    auto* marker = new TkxTrackIcon(ruler);
    marker->SetParent(ruler);
    marker->SetBitmapName(u"KXRULERUP");
    marker->SetMinValue(10);
    // Without a rich edit the ruler's zoom is 1.
    EXPECT_DOUBLE_EQ(marker->GetZoomFactor(), 1);
    ruler->RichEdit = edit;
    edit->HandleNeeded();
    Zoom(2, 1);
    EXPECT_DOUBLE_EQ(marker->GetZoomFactor(), 2);
    marker->SetPosition(50);
    EXPECT_EQ(marker->GetLeft(), 110);
    EXPECT_EQ(marker->GetPosition(), 50);
    // The ruler forgets a rich edit that goes.
    delete edit;
    edit = nullptr;
    EXPECT_EQ(ruler->RichEdit, nullptr);
    EXPECT_DOUBLE_EQ(marker->GetZoomFactor(), 1);
    EXPECT_EQ(marker->GetPosition(), 100);
}

// ---- the stream loader

TEST_F(KxRichEditTest, StreamsOfRtfAndOfTextInAnyEncodingLoad) {
    struct Case {
        const char* Name;
        TBytes Bytes;
        String Text;
    };
    const String cafe = u"caf\u00e9 \u20ac";
    std::vector<Case> cases = {
        {"RTF", Ascii(kBoldRtf), u"plain bold end"},
        {"RTF after a UTF-8 mark", Ascii(std::string("\xEF\xBB\xBF") + kBoldRtf), u"plain bold end"},
        {"UTF-8", TEncoding::UTF8()->GetBytes(cafe), cafe},
        {"UTF-8 with its mark", Ascii("\xEF\xBB\xBF" + std::string("caf\xC3\xA9 \xE2\x82\xAC")), cafe},
        {"UTF-16 with its mark", [&] {
             TBytes b{0xFF, 0xFE};
             const TBytes body = TEncoding::Unicode()->GetBytes(cafe);
             b.insert(b.end(), body.begin(), body.end());
             return b;
         }(), cafe},
        {"UTF-16 big-endian", [&] {
             TBytes b{0xFE, 0xFF};
             const TBytes body = TEncoding::BigEndianUnicode()->GetBytes(cafe);
             b.insert(b.end(), body.begin(), body.end());
             return b;
         }(), cafe},
        {"ANSI", Ascii("caf\xE9 \x80"), cafe},
        {"LF and CR line ends", Ascii("one\ntwo\rthree\r\nfour"), u"one\r\ntwo\r\nthree\r\nfour"},
        {"broken RTF comes in as its text", Ascii("{\\rtf1 open"), u"{\\rtf1 open"},
        {"UTF-8 cut in a character is ANSI", Ascii("caf\xC3"), u"caf\u00c3"},
        {"UTF-16 with an odd last byte: a replacement character", Ascii(std::string("\xFF\xFEo\0k\0!", 7)), u"ok\ufffd"},
        {"nothing", TBytes{}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(edit, c.Bytes);
        EXPECT_EQ(edit->GetText(), c.Text);
    }
    // RTF keeps its formats.
    Load(edit, Ascii(kBoldRtf));
    EXPECT_TRUE(Bold(edit, 6, 4));
    EXPECT_FALSE(Bold(edit, 0, 5));
}

TEST_F(KxRichEditTest, ALineEndSplitBetweenTwoReadBlocksIsOneLineEnd) {
    // Wherever the blocks the control reads split the text, a CR and the LF
    // after it make one line end, in 8-bit and in 16-bit input.
    for (std::size_t at : {std::size_t(1), std::size_t(1023), std::size_t(1024), std::size_t(2047),
                           std::size_t(2048), std::size_t(4095), std::size_t(4096)}) {
        const String text = String(at, u'a') + u"\r\nb";
        for (bool wide : {false, true}) {
            SCOPED_TRACE(std::to_string(at) + (wide ? " wide" : " narrow"));
            TBytes bytes;
            if (wide) {
                bytes = {0xFF, 0xFE};
                const TBytes body = TEncoding::Unicode()->GetBytes(text);
                bytes.insert(bytes.end(), body.begin(), body.end());
            } else {
                bytes = TEncoding::ANSI()->GetBytes(text);
            }
            Load(edit, bytes);
            ASSERT_EQ(edit->GetLines()->GetCount(), 2);
            EXPECT_EQ(edit->GetLines()->Get(1), u"b");
            EXPECT_EQ(edit->GetText(), text);
        }
    }
}

TEST_F(KxRichEditTest, LoadingReplacesTheSelectionOnlyWhenAsked) {
    edit->GetLines()->SetText(u"before after");
    edit->SetSelStart(7);
    edit->SetSelLength(5);
    TBytesStream rtf(Ascii("{\\rtf1 \\b middle\\b0}"));
    edit->PutRTFSelection(&rtf);
    EXPECT_EQ(edit->GetText().substr(0, 13), u"before middle");
    EXPECT_TRUE(Bold(edit, 7, 6));
    EXPECT_FALSE(Bold(edit, 0, 6));
    // Plain-text controls read RTF as the text it is.
    edit->SetSaveFormat(kxrsfPlainText);
    Load(edit, Ascii("{\\rtf1 x}"));
    EXPECT_EQ(edit->GetLines()->Get(0), u"{\\rtf1 x}");
    TBytesStream none;
    EXPECT_THROW(edit->LoadPacketsFromStream(nullptr, false, 0), EInvalidOperation);
}

// ---- lines

TEST_F(KxRichEditTest, LinesAreWholeParagraphsHoweverLong) {
    const String longLine(5000, u'x');
    edit->GetLines()->SetText(longLine + u"\r\nshort\r\n");
    TStrings* lines = edit->GetLines();
    // A final line break is no line of its own.
    ASSERT_EQ(lines->GetCount(), 2);
    EXPECT_EQ(lines->Get(0), longLine);
    // Copied out, assigned in and added: nothing is cut.
    TStringList copy;
    copy.Assign(lines);
    EXPECT_EQ(copy.GetStrings(0), longLine);
    TStringList source;
    source.Add(String(6000, u'y'));
    source.Add(u"z");
    edit->SetLines(&source);
    EXPECT_EQ(lines->Get(0), String(6000, u'y'));
    lines->AddStrings(&source);
    ASSERT_EQ(lines->GetCount(), 4);
    EXPECT_EQ(lines->Get(2), String(6000, u'y'));
    lines->Put(3, longLine);
    EXPECT_EQ(lines->Get(3), longLine);
}

TEST_F(KxRichEditTest, LinesPutAndInsertIgnoreLinesThatDoNotExist) {
    TStrings* lines = edit->GetLines();
    lines->SetText(u"one\r\ntwo");
    lines->Put(-1, u"x");
    lines->Put(5, u"x");
    lines->Insert(-1, u"x");
    lines->Insert(7, u"x");
    // Set as the base class sets text: line by line, each with its break.
    EXPECT_EQ(edit->GetText(), u"one\r\ntwo\r\n");
    lines->Insert(1, u"mid");
    lines->Add(u"end");
    EXPECT_EQ(edit->GetText(), u"one\r\nmid\r\ntwo\r\nend\r\n");
    lines->Delete(0);
    EXPECT_EQ(lines->Get(0), u"mid");
    // After a last line without a break, a line comes after a new break;
    // after an empty last line nothing is inserted.
    edit->SetText(u"solo");
    lines->Insert(1, u"next");
    EXPECT_EQ(edit->GetText(), u"solo\r\nnext");
    // Added lines go where Add would put them one by one.
    TStringList more;
    more.Add(u"b");
    more.Add(u"c");
    lines->AddStrings(&more);
    EXPECT_EQ(edit->GetText(), u"solo\r\nnext\r\nb\r\nc");
    lines->SetText(u"x\r\n");
    lines->AddStrings(&more);
    EXPECT_EQ(edit->GetText(), u"x\r\nb\r\nc\r\n");
    edit->SetText(u"");
    lines->Insert(1, u"x");
    EXPECT_EQ(edit->GetText(), u"");
}

TEST_F(KxRichEditTest, LinesSaveInTheSaveFormat) {
    edit->GetLines()->SetText(u"caf\u00e9");
    edit->SetSaveFormat(kxrsfPlainTextUnicode);
    TBytesStream out;
    edit->GetLines()->SaveToStream(&out);
    TBytes bytes = out.GetBytes();
    bytes.resize(std::size_t(out.GetSize()));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    edit->SetSaveFormat(kxrsfRTF);
    TBytesStream rtf;
    edit->GetLines()->SaveToStream(&rtf);
    EXPECT_EQ(TEncoding::ANSI()->GetString(rtf.GetBytes(), 0, 5), u"{\\rtf");
}

TEST_F(KxRichEditTest, FilesLoadThroughTheLoaderAndSaveInTheSaveFormat) {
    test::TTempFolder folder("kxriched");
    const String rtfFile = Utf8ToString(folder.File("note.rtf"));
    Load(edit, Ascii(kBoldRtf));
    edit->GetLines()->SaveToFile(rtfFile);
    edit->GetLines()->Clear();
    edit->GetLines()->LoadFromFile(rtfFile);
    EXPECT_EQ(edit->GetText(), u"plain bold end");
    EXPECT_TRUE(Bold(edit, 6, 4));
    // A UTF-16 text file of a plain-text control: its text, not its bytes.
    edit->SetSaveFormat(kxrsfPlainTextUnicode);
    const String textFile = Utf8ToString(folder.File("note.txt"));
    edit->GetLines()->SetText(u"caf\u00e9");
    edit->GetLines()->SaveToFile(textFile);
    edit->GetLines()->Clear();
    edit->GetLines()->LoadFromFile(textFile);
    EXPECT_EQ(edit->GetLines()->Get(0), u"caf\u00e9");
    EXPECT_THROW(edit->GetLines()->LoadFromFile(Utf8ToString(folder.File("missing.rtf"))), EFOpenError);
}

// ---- a new window

TEST_F(KxRichEditTest, ANewWindowKeepsTextSelectionAndFormats) {
    edit->HandleNeeded();
    Load(edit, Ascii(kBoldRtf));
    edit->SetSelStart(6);
    edit->SetSelLength(4);
    edit->SetModified(true);
    edit->RecreateWnd();
    edit->HandleNeeded();
    EXPECT_EQ(edit->GetText(), u"plain bold end");
    EXPECT_EQ(edit->GetSelStart(), 6);
    EXPECT_EQ(edit->GetSelLength(), 4);
    EXPECT_TRUE(edit->GetModified());
    EXPECT_TRUE(Bold(edit, 6, 4));
    // The second time with a shorter text: only the shorter text shows.
    edit->GetLines()->SetText(u"short");
    edit->RecreateWnd();
    edit->HandleNeeded();
    EXPECT_EQ(edit->GetText(), u"short\r\n");
    // Plain-text controls keep theirs as text.
    edit->SetSaveFormat(kxrsfPlainText);
    edit->GetLines()->SetText(u"{\\rtf1 kept as text}");
    edit->RecreateWnd();
    edit->HandleNeeded();
    EXPECT_EQ(edit->GetLines()->Get(0), u"{\\rtf1 kept as text}");
}

TEST_F(KxRichEditTest, FindMessagesSearchDownUnlessSwitchedOff) {
    auto* db = new TkxDBRichEdit(form.get());
    db->SetParent(form.get());
    db->GetLines()->SetText(u"abc abc abc");
    TFindTextEx find;
    find.chrg = {5, -1};
    const String what = u"abc";
    find.lpstrText = what.c_str();
    // An application's upward search still goes down while Patch 0 is off.
    EXPECT_EQ(Integer(db->Perform(EM_FINDTEXTEX, 0, reinterpret_cast<LPARAM>(&find))), 8);
    // On, the search goes up to the match that ends before the start.
    db->Patch.PutElement({0}, Variant(true));
    EXPECT_EQ(Integer(db->Perform(EM_FINDTEXTEX, 0, reinterpret_cast<LPARAM>(&find))), 0);
}

// ---- form files

class KxRichEditFormTest : public KxRichEditTest {
protected:
    // The form written as a form file and read into a new form.
    std::unique_ptr<TForm> RoundTrip(TForm* Source, bool ViaText) {
        TBytesStream binary;
        WriteComponent(&binary, Source);
        TBytes bytes = binary.GetBytes();
        bytes.resize(std::size_t(binary.GetSize()));
        if (ViaText) {
            text = ObjectBinaryToText(bytes);
            bytes = ObjectTextToBinary(text);
        }
        auto read = std::make_unique<TForm>(nullptr);
        read->SetBounds(0, 0, 400, 300);
        TBytesStream in(bytes);
        ReadComponent(&in, read.get());
        return read;
    }
    // The rich edit Name of a form read from the text of a form file; the
    // form is kept in Holder.
    TkxDBRichEdit* ReadEdit(const String& FormText, const String& Name, std::unique_ptr<TForm>& Holder) {
        Holder = std::make_unique<TForm>(nullptr);
        const TBytes bytes = ObjectTextToBinary(FormText);
        TBytesStream in(bytes);
        ReadComponent(&in, Holder.get());
        return dynamic_cast<TkxDBRichEdit*>(Holder->FindComponent(Name));
    }
    String text;
};

TEST_F(KxRichEditFormTest, FormattedTextGoesThroughFormFilesBinaryAndText) {
    auto* source = new TkxDBRichEdit(form.get());
    source->SetName(u"Notes");
    source->SetParent(form.get());
    Load(source, Ascii(kBoldRtf));
    source->SetGutterWidth(12);
    source->SetZoomFactor(1.5);
    source->SetHideSelection(true);
    const TkxRichEditOptions options = source->GetEditorOptions() + TkxRichEditOptions{reoShowHorzScroll};
    source->SetEditorOptions(options);
    for (bool viaText : {false, true}) {
        SCOPED_TRACE(viaText ? "text" : "binary");
        std::unique_ptr<TForm> read = RoundTrip(form.get(), viaText);
        auto* back = dynamic_cast<TkxDBRichEdit*>(read->FindComponent(u"Notes"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetText(), u"plain bold end");
        EXPECT_TRUE(Bold(back, 6, 4));
        EXPECT_EQ(back->GetGutterWidth(), 12);
        EXPECT_DOUBLE_EQ(back->GetZoomFactor(), 1.5);
        // Both values of these two come back, not only the one that differs
        // from a declared default.
        EXPECT_TRUE(back->GetHideSelection());
        EXPECT_EQ(back->GetEditorOptions(), options);
        if (viaText) {
            // The text is one RTF block after the version, no Lines.
            EXPECT_NE(text.find(u"RichEditVersion = 2"), String::npos);
            EXPECT_NE(text.find(u"Data = {"), String::npos);
            EXPECT_EQ(text.find(u"Lines.Strings"), String::npos);
        }
    }
}

TEST_F(KxRichEditFormTest, StoredDataOfNoLengthLoadsNothingAndOlderFormsReadTheirLines) {
    // "Data" of length 0 loads nothing.
    const String none = u"object Form1: TForm\n"
                        u"  object Empty: TkxDBRichEdit\n"
                        u"    RichEditVersion = 2\n"
                        u"    Data = {00000000}\n"
                        u"  end\n"
                        u"end\n";
    std::unique_ptr<TForm> holder;
    auto* back = ReadEdit(none, u"Empty", holder);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetText(), u"");
    // A form file of before the RTF block: its lines hold the RTF text.
    const String older = u"object Form1: TForm\n"
                         u"  object Old: TkxDBRichEdit\n"
                         u"    Lines.Strings = (\n"
                         u"      '{\\rtf1 \\b old\\b0  text}')\n"
                         u"  end\n"
                         u"end\n";
    std::unique_ptr<TForm> reader;
    auto* old = ReadEdit(older, u"Old", reader);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetText(), u"old text");
    EXPECT_TRUE(Bold(old, 0, 3));
}

TEST_F(KxRichEditFormTest, AFormFileWithoutTheVersionMakesAPlainPlatformRichEdit) {
    // Patch 11 tells which window class was made: the newest only for the
    // pack's own window (version 2) that asks for it.
    for (bool versioned : {false, true}) {
        SCOPED_TRACE(versioned ? "version 2" : "no version");
        const String form = String(u"object Form1: TForm\n"
                                   u"  object Edit1: TkxDBRichEdit\n"
                                   u"    MSVersion = 4\n") +
                            (versioned ? u"    RichEditVersion = 2\n" : u"") +
                            u"  end\n"
                            u"end\n";
        std::unique_ptr<TForm> reader;
        auto* e = ReadEdit(form, u"Edit1", reader);
        ASSERT_NE(e, nullptr);
        e->HandleNeeded();
        EXPECT_EQ(e->PatchOn(11), versioned);
        // Patch 10 keeps the newest class away.
        e->Patch.PutElement({10}, Variant(true));
        e->RecreateWnd();
        e->HandleNeeded();
        EXPECT_FALSE(e->PatchOn(11));
    }
}

} // namespace
} // namespace velmora
