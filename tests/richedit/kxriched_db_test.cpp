/*
 * Drives a data-bound rich edit through real windows and checks three things against each other:
 * the text the control shows, the state of the dataset and the value stored in the field. The base
 * fixture puts a form, a two-record dataset, a data source and an unbound edit in place; a test
 * then binds a field, types keys or sends messages, and reads the results back. A second fixture
 * moves the same edit into a grid that records the keys it hears, so a test can tell which of the
 * two took a key. Formatting is judged through the selection, and RTF values are compared as plain
 * text read through a separate rich edit. Clipboard, focus and painting tests depend on the order
 * of their steps, because each one starts from the state the step before it left.
 */
#include "richedit/kxriched.h"

#include "foundation/kxframe.h"

#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/controls/panels.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/globalmem.h"
#include "platform/data/clientdataset.h"
#include "platform/data/dataset.h"
#include "platform/data/datalink.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/styles.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/mouse.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"
#include "platform/windows/messages.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// The first space after a control word only ends that word, so the two spaces after \b0 leave one
// in the text. The 28 characters of source therefore show as the 8 of "hi there", with characters
// 0 and 1 bold.
const String kRtf = u"{\\rtf1\\ansi \\b hi\\b0  there}";

// A grid as an in-cell rich edit sees it: it hears the keys handed to it.
class TRichHostGrid : public TCustomGrid {
    VELMORA_CLASS(TRichHostGrid, TCustomGrid)
public:
    using TCustomGrid::TCustomGrid;
    std::vector<Word> KeysHeard;

protected:
    // Key is a reference, so it is recorded before being cleared. Setting it to 0 marks the key as
    // used up, and the inherited grid handling is not called, so the grid moves no cell of its own
    // during a test.
    void KeyDown(Word& Key, TShiftState /*Shift*/) override {
        KeysHeard.push_back(Key);
        Key = 0;
    }
};

// The pack's grid as an in-cell rich edit knows it: by its class name.
class TkxDBGrid : public TRichHostGrid {
    VELMORA_CLASS(TkxDBGrid, TRichHostGrid)
public:
    using TRichHostGrid::TRichHostGrid;
};

// A conversion whose stream cannot be read.
class TFailingConversion : public TConversion {
    VELMORA_CLASS(TFailingConversion, TConversion)
public:
    TFailingConversion() = default;
    // Throws instead of returning a byte count, so the load fails on its first read. The words
    // "disk gone" come back in the text that the failed-load test expects.
    Integer ConvertReadStream(TStream*, Byte*, Integer) override { throw EReadError(u"disk gone"); }
};

// Counts the editor windows asked for.
class TCountingRichEdit : public TkxDBRichEdit {
    VELMORA_CLASS(TCountingRichEdit, TkxDBRichEdit)
public:
    using TkxDBRichEdit::TkxDBRichEdit;
    Integer Executed = 0;
    // Does not call the inherited method, so a test counts the request without having to close a
    // window. Returning false reports that nothing was accepted.
    Boolean Execute() override {
        ++Executed;
        return false;
    }
};

class KxDBRichEditTest : public test::ControlsTest {
protected:
    // The edit is left unbound on purpose: tests set the save format, converter or AutoDisplay
    // first and then call Bind, so that the first load already runs under those settings.
    void SetUp() override {
        test::ControlsTest::SetUp();
        form = ShowForm(Bounds(100, 100, 500, 400));
        // The first row names the fields with their types and sizes, and the next two are records.
        // Record 1 holds RTF source in the larger fields and record 2 holds unmarked words, so
        // moving between them shows both kinds of content. Small has room for 30 characters, which
        // the test of a refused post relies on.
        data = test::BuildDataSet(form, {{u"ID:Integer", u"Notes:Memo", u"Wide:WideMemo", u"Blob:Blob",
                                          u"Str:String(200)", u"WStr:WideString(200)", u"Small:String(30)"},
                                         {u"1", kRtf, kRtf, kRtf, kRtf, kRtf, u"short"},
                                         {u"2", u"plain words", u"plain words", u"plain words", u"plain words",
                                          u"plain words", u""}});
        source = new TDataSource(form);
        source->SetDataSet(data);
        edit = new TCountingRichEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 300, 120);
    }
    void TearDown() override {
        // The form was given as owner to the dataset, data source and edit, so they go with it and
        // must not be deleted separately. It goes before the base fixture is torn down, in the
        // reverse order of SetUp.
        delete form;
        test::ControlsTest::TearDown();
    }
    // Tests that bind the same field twice clear the field name in between, so that the second
    // call is a real change of name and the field is read again under the new settings.
    void Bind(const String& Field) {
        edit->SetDataSource(source);
        edit->SetDataField(Field);
    }
    // Types Text at the start of the control.
    void TypeAtStart(const String& Text) {
        // Focus comes first because typed keys go to the focused control. The selection is then
        // emptied at position 0, since typing over a selected range would replace it instead of
        // inserting.
        edit->SetFocus();
        edit->SetSelStart(0);
        edit->SetSelLength(0);
        TypeText(Text);
    }
    // The style alone could be reported for a range that is bold only in part, so bold must also
    // be among the attributes that are consistent over the whole selection. The call leaves that
    // range selected; code that types or pastes afterwards has to place the caret again.
    static bool Bold(TCustomRichEdit* e, Integer Start, Integer Length) {
        e->SetSelStart(Start);
        e->SetSelLength(Length);
        return e->GetSelAttributes()->GetStyle().Contains(fsBold) &&
               e->GetSelAttributes()->GetConsistentAttributes().Contains(caBold);
    }
    // The plain text of an RTF value, through a rich edit of its own.
    String PlainOf(const String& Rtf) {
        // The reader lives on the stack and is gone when the function returns, so it must not be
        // kept. It gets a parent before loading because a rich edit needs a window to interpret
        // RTF. Its save format is left at the default, under which markup is parsed and not shown.
        TkxDBRichEdit reader(form);
        reader.SetParent(form);
        TBytesStream s(TEncoding::UTF8()->GetBytes(Rtf));
        reader.GetLines()->LoadFromStream(&s);
        return reader.GetText();
    }
    TForm* form = nullptr;
    TClientDataSet* data = nullptr;
    TDataSource* source = nullptr;
    TCountingRichEdit* edit = nullptr;
};

// ---- showing and writing back each kind of field

TEST_F(KxDBRichEditTest, EachKindOfFieldShowsEditsAndPostsItsText) {
    struct Case {
        const char* Field;
        TkxRTFSaveFormat Format;
        // what the control shows of the first record
        String Shown;
        // Whether the first two characters are expected to be bold throughout.
        Boolean Formatted;
    };
    // With the rich format the stored markup is parsed and "hi there" appears with a bold "hi".
    // With the plain format the same 28 characters of source are themselves the text, so nothing
    // is bold.
    const Case cases[] = {
        {"Notes", kxrsfRTF, u"hi there", true},   {"Wide", kxrsfRTF, u"hi there", true},
        {"Blob", kxrsfRTF, u"hi there", true},    {"Str", kxrsfRTF, u"hi there", true},
        {"WStr", kxrsfRTF, u"hi there", true},    {"Notes", kxrsfPlainText, kRtf, false},
        {"Wide", kxrsfPlainText, kRtf, false},    {"Blob", kxrsfPlainText, kRtf, false},
        {"Str", kxrsfPlainText, kRtf, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + (c.Format == kxrsfRTF ? " rich" : " plain"));
        data->First();
        // Unbinding first keeps the change of format from acting on the field of the previous
        // case.
        edit->SetDataField(u"");
        edit->SetSaveFormat(c.Format);
        // The name is plain ASCII, so widening it character by character gives the right string.
        Bind(String(c.Field, c.Field + std::char_traits<char>::length(c.Field)));
        TField* field = data->FieldByName(edit->GetDataField());
        EXPECT_EQ(edit->GetLines()->Get(0), c.Shown);
        EXPECT_TRUE(edit->IsMemoLoaded());
        // This moves the selection, and the next check shows that selecting text alone does not
        // put the record into edit state.
        EXPECT_EQ(Bold(edit, 0, 2), c.Formatted);
        // The first key starts editing the record.
        EXPECT_EQ(data->GetState(), dsBrowse);
        TypeAtStart(u"X");
        EXPECT_EQ(data->GetState(), dsEdit);
        // Posting makes the control hand its text to the field, so the stored value is read only
        // after this.
        data->Post();
        const String stored = field->GetAsString();
        if (c.Format == kxrsfRTF) {
            // Only the opening is compared, because the control writes its own RTF header and the
            // source will not match kRtf character for character. The content is checked by
            // reading it back as plain text.
            EXPECT_EQ(stored.substr(0, 5), u"{\\rtf");
            EXPECT_EQ(PlainOf(stored).substr(0, 9), u"Xhi there");
        } else {
            // The X and the 28 characters of source make 29; whatever follows them, such as a
            // closing line break, is left out of the comparison.
            EXPECT_EQ(stored.substr(0, 1 + kRtf.size()), u"X" + kRtf);
        }
        // Back to the record's value for the next case.
        data->Edit();
        // Notes, Wide, Blob and Str each come up twice in the table, so without this their plain
        // cases would start from text that already carries the X.
        field->SetAsString(kRtf);
        data->Post();
    }
}

TEST_F(KxDBRichEditTest, OtherRecordsAndCancelShowTheFieldAgain) {
    Bind(u"Notes");
    EXPECT_EQ(edit->GetText(), u"hi there");
    data->Next();
    EXPECT_EQ(edit->GetLines()->Get(0), u"plain words");
    TypeAtStart(u"typed ");
    EXPECT_EQ(edit->GetLines()->Get(0), u"typed plain words");
    // Typing changed the control but not yet the field, so cancelling has the old value to show
    // again.
    data->Cancel();
    EXPECT_EQ(edit->GetLines()->Get(0), u"plain words");
    EXPECT_EQ(data->FieldByName(u"Notes")->GetAsString(), u"plain words");
    // Leaving the control posts the edit into the record.
    TypeAtStart(u"kept ");
    EXPECT_TRUE(edit->GetModified());
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(10, 200, 100, 20);
    // Moving the focus is what writes the text into the field here; the next check runs before
    // Post to prove it. The record held unmarked words, yet the field now starts with RTF because
    // the save format decides what is written.
    other->SetFocus();
    EXPECT_EQ(data->FieldByName(u"Notes")->GetAsString().substr(0, 5), u"{\\rtf");
    data->Post();
    EXPECT_EQ(PlainOf(data->FieldByName(u"Notes")->GetAsString()).substr(0, 16), u"kept plain words");
}

// Each case blocks typing in a different place: the control, the field or the data source. The
// text and the browse state must both survive the key press.
TEST_F(KxDBRichEditTest, ReadOnlyFieldsAndDataSourcesWithoutAutoEditKeepTheirText) {
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
    };
    const Case cases[] = {
        {"read-only control", [&] { edit->SetReadOnly(true); }},
        {"read-only field", [&] { data->FieldByName(u"Notes")->SetReadOnly(true); }},
        {"no automatic editing", [&] { source->SetAutoEdit(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // All three switches are reset before the case sets its own, so a failure points at one
        // cause and not at one left over from the case before.
        edit->SetReadOnly(false);
        data->FieldByName(u"Notes")->SetReadOnly(false);
        source->SetAutoEdit(true);
        c.Arrange();
        Bind(u"Notes");
        TypeAtStart(u"X");
        EXPECT_EQ(edit->GetText(), u"hi there");
        EXPECT_EQ(data->GetState(), dsBrowse);
        edit->SetDataField(u"");
    }
    // Editing started by the dataset lets the user type again.
    source->SetAutoEdit(false);
    Bind(u"Notes");
    // With automatic editing off, the control does not start an edit but does accept keys once the
    // record is already being edited.
    data->Edit();
    TypeAtStart(u"Y");
    EXPECT_EQ(edit->GetText(), u"Yhi there");
}

// A value that does not fit must fail as a whole: a shortened RTF string would lose its closing
// brace and could not be read back properly.
TEST_F(KxDBRichEditTest, AStringFieldTooSmallForTheRtfRefusesItAndKeepsItsValue) {
    Bind(u"Small");
    EXPECT_EQ(edit->GetLines()->Get(0), u"short");
    TypeAtStart(u"X");
    // RTF of "Xshort" is far longer than 30 characters: never cut.
    EXPECT_THROW(data->Post(), EDatabaseError);
    // The failed post leaves the record in edit state with the old value in the field, so the test
    // has to cancel before it binds again.
    EXPECT_EQ(data->GetState(), dsEdit);
    EXPECT_EQ(data->FieldByName(u"Small")->GetAsString(), u"short");
    data->Cancel();
    // Kept as plain text, the same edit fits.
    edit->SetSaveFormat(kxrsfPlainText);
    // Clearing the name makes the next Bind read Small again under the plain format, where
    // "Xshort" takes 6 of the 30 characters.
    edit->SetDataField(u"");
    Bind(u"Small");
    TypeAtStart(u"X");
    data->Post();
    EXPECT_EQ(data->FieldByName(u"Small")->GetAsString().substr(0, 6), u"Xshort");
}

TEST_F(KxDBRichEditTest, WithoutAutoDisplayABlobShowsItsLabelUntilEnter) {
    data->FieldByName(u"Notes")->SetDisplayLabel(u"Notes");
    edit->SetAutoDisplay(false);
    Bind(u"Notes");
    // The placeholder is the field's display label in parentheses.
    EXPECT_EQ(edit->GetText(), u"(Notes)");
    EXPECT_FALSE(edit->IsMemoLoaded());
    edit->SetFocus();
    // An ordinary key on the placeholder must neither load the blob nor start an edit; otherwise
    // the label itself could end up being saved as the field's text.
    TypeText(u"a");
    EXPECT_EQ(edit->GetText(), u"(Notes)");
    EXPECT_EQ(data->GetState(), dsBrowse);
    PressKey(VK_RETURN);
    EXPECT_TRUE(edit->IsMemoLoaded());
    EXPECT_EQ(edit->GetText(), u"hi there");
    // Turning AutoDisplay on loads at once.
    data->Next();
    // The loaded state does not carry over to another record, so the placeholder is back after the
    // move.
    EXPECT_EQ(edit->GetText(), u"(Notes)");
    edit->SetAutoDisplay(true);
    EXPECT_EQ(edit->GetLines()->Get(0), u"plain words");
}

// The second control has no data source and is handed the field directly, the way a grid uses one
// control for many cells. It shows content while still reporting that no memo is loaded, so the
// two must not be taken for the same thing.
TEST_F(KxDBRichEditTest, TheGridsPartialLoadReadsTheBlobAndLeavesItUnloaded) {
    Bind(u"Notes");
    auto* cell = new TkxDBRichEdit(form);
    cell->SetParent(form);
    cell->LoadBlobStart(data->FieldByName(u"Blob"), 2);
    EXPECT_EQ(cell->GetText().substr(0, 8), u"hi there");
    EXPECT_TRUE(Bold(cell, 0, 2));
    EXPECT_FALSE(cell->IsMemoLoaded());
    // A plain-text control reads it as the text it is.
    cell->SetSaveFormat(kxrsfPlainText);
    cell->LoadBlobStart(data->FieldByName(u"Blob"), 2);
    EXPECT_EQ(cell->GetLines()->Get(0), kRtf);
    // The whole content, as the grid's copy of a cell takes it.
    cell->SetSaveFormat(kxrsfRTF);
    cell->CopyRichEditFromBlob(data->FieldByName(u"Blob"));
    EXPECT_EQ(cell->GetText(), u"hi there");
    // A missing field is refused with an exception, not shown as an empty text.
    EXPECT_THROW(cell->LoadBlobStart(nullptr, 2), EInvalidOperation);
}

TEST_F(KxDBRichEditTest, ABlobThatCannotBeReadShowsWhyAndEscapeShowsTheFieldAgain) {
    // The converter has to be in place before Bind, since binding is what loads the blob. The read
    // error does not escape from Bind; its message is shown in place of the content.
    edit->SetDefaultConverter(TFailingConversion::StaticClass());
    Bind(u"Blob");
    EXPECT_EQ(edit->GetText(), u"(The rich edit could not load the stream: disk gone)");
    edit->SetDefaultConverter(nullptr);
    edit->SetDataField(u"");
    Bind(u"Notes");
    TypeAtStart(u"X");
    EXPECT_EQ(edit->GetText(), u"Xhi there");
    // Escape drops the typed X and reads the field again, as nothing had been written to it yet.
    PressKey(VK_ESCAPE);
    EXPECT_EQ(edit->GetText(), u"hi there");
}

// The text belongs to the record while a field is bound, so writing it to the form as well would
// store a copy that goes stale.
TEST_F(KxDBRichEditTest, ABoundControlKeepsNoTextInTheFormFile) {
    edit->SetName(u"Bound");
    source->SetName(u"Source");
    Bind(u"Notes");
    TBytesStream binary;
    WriteComponent(&binary, edit);
    TBytes bytes = binary.GetBytes();
    // The byte array may be longer than what was written, so it is cut to the stream's size before
    // it is converted to text.
    bytes.resize(std::size_t(binary.GetSize()));
    const String text = ObjectBinaryToText(bytes);
    EXPECT_NE(text.find(u"RichEditVersion = 2"), String::npos);
    EXPECT_NE(text.find(u"DataField = 'Notes'"), String::npos);
    EXPECT_EQ(text.find(u"Data = {"), String::npos);
    // Unbound, the text goes with it.
    edit->SetDataField(u"");
    TBytesStream again;
    WriteComponent(&again, edit);
    TBytes more = again.GetBytes();
    more.resize(std::size_t(again.GetSize()));
    EXPECT_NE(ObjectBinaryToText(more).find(u"Data = {"), String::npos);
}

TEST_F(KxDBRichEditTest, ANewWindowShowsTheFieldAgain) {
    Bind(u"Notes");
    // The old window takes its text and formatting with it, so what the new one shows must come
    // from the field again.
    edit->RecreateWnd();
    edit->HandleNeeded();
    EXPECT_EQ(edit->GetText(), u"hi there");
    EXPECT_TRUE(Bold(edit, 0, 2));
    // The data link is what the platform's query answers.
    EXPECT_EQ(reinterpret_cast<TFieldDataLink*>(edit->Perform(CM_GETDATALINK, 0, 0)), edit->GetDataLink());
}

TEST_F(KxDBRichEditTest, APasteOfRtfInUtf8IsMadeAsRichTextFormatOnly) {
    Bind(u"Notes");
    edit->SetFocus();
    auto put = [](UINT format, const std::string& bytes) {
        // Two extra bytes leave room for a 16-bit zero terminator, which CF_UNICODETEXT needs; for
        // the byte formats one would be enough.
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 2);
        auto* p = static_cast<char*>(GlobalLock(mem));
        std::copy(bytes.begin(), bytes.end(), p);
        p[bytes.size()] = 0;
        p[bytes.size() + 1] = 0;
        GlobalUnlock(mem);
        // Once this succeeds the system owns the memory, so the block is not freed here. The
        // clipboard must already be open.
        SetClipboardData(format, THandle(mem));
    };
    // The word "paste" as little-endian UTF-16. The length of 10 is given because the string would
    // otherwise end at its first zero byte.
    const std::string text("p\0a\0s\0t\0e\0", 10);
    // Text alone: the ordinary paste.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    put(CF_UNICODETEXT, text);
    CloseClipboard();
    edit->SetSelStart(0);
    edit->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(edit->GetText(), u"pastehi there");
    // A paste starts editing the record just as a typed key does.
    EXPECT_EQ(data->GetState(), dsEdit);
    // With "RTF in UTF8" on the clipboard only "Rich Text Format" is pasted,
    // here none: the text stays.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Plain text is offered next to this format, so an unchanged control proves that it did not
    // fall back to the plain text.
    put(kxCF_RTFUTF8(), "{\\rtf1 utf8}");
    put(CF_UNICODETEXT, text);
    CloseClipboard();
    edit->SetSelStart(0);
    edit->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(edit->GetText(), u"pastehi there");
    // The clipboard is not emptied this time: Rich Text Format joins the two formats already
    // there, and it is the one that gets pasted.
    ASSERT_TRUE(OpenClipboard(nullptr));
    put(kxCF_RTF(), "{\\rtf1 \\b rich\\b0 }");
    CloseClipboard();
    edit->SetSelStart(0);
    edit->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(edit->GetText().substr(0, 4), u"rich");
    EXPECT_TRUE(Bold(edit, 0, 4));
    // The three formats are the ones registered at start-up.
    EXPECT_EQ(kxCF_RTF(), RegisterClipboardFormat(u"Rich Text Format"));
    // Windows returns the same number for a name that is already registered, so equal numbers
    // prove that the names match.
    EXPECT_EQ(kxCF_RTFNCR(), RegisterClipboardFormat(u"RTF with NCRs for nonASCII"));
}

TEST_F(KxDBRichEditTest, AnotherParentReadsABoundFieldAgainAndKeepsAnUnboundText) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 200, 300, 150);
    auto* loose = new TkxDBRichEdit(form);
    loose->SetParent(form);
    TBytesStream rtf(TEncoding::UTF8()->GetBytes(kRtf));
    loose->GetLines()->LoadFromStream(&rtf);
    // Changing the parent gives the control a new window. An unbound text has no field to be read
    // from again, so both words and formatting must be carried across.
    loose->SetParent(panel);
    loose->HandleNeeded();
    EXPECT_EQ(loose->GetText(), u"hi there");
    EXPECT_TRUE(Bold(loose, 0, 2));
    // A bound control shows the field, not what was typed and not posted.
    Bind(u"Notes");
    TypeAtStart(u"X");
    EXPECT_EQ(edit->GetText(), u"Xhi there");
    edit->SetParent(panel);
    edit->HandleNeeded();
    // The new window does not read the field straight away. Painting triggers the load, which is
    // why the text is compared only after Repaint, and by then the typed X is gone.
    EXPECT_FALSE(edit->IsMemoLoaded());
    edit->Repaint();
    EXPECT_EQ(edit->GetText(), u"hi there");
}

// GetColor reports the colour in use at the moment, so it turns yellow when focus leaves and
// returns to clWindow when focus comes back. The control must remember the original colour
// separately, even across a new window.
TEST_F(KxDBRichEditTest, AFramesNonFocusColourShowsWhileTheControlHasNoFocus) {
    edit->SetColor(clWindow);
    edit->GetFrame()->SetEnabled(true);
    edit->GetFrame()->SetNonFocusColor(clYellow);
    edit->RecreateWnd();
    edit->HandleNeeded();
    EXPECT_EQ(edit->GetColor(), clYellow);
    edit->SetFocus();
    EXPECT_EQ(edit->GetColor(), clWindow);
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(10, 300, 100, 20);
    other->SetFocus();
    EXPECT_EQ(edit->GetColor(), clYellow);
    // A new window while unfocused keeps the colour to come back to.
    edit->RecreateWnd();
    edit->HandleNeeded();
    edit->SetFocus();
    EXPECT_EQ(edit->GetColor(), clWindow);
    // A transparent frame: the window is transparent while it has no focus.
    edit->GetFrame()->SetTransparent(true);
    other->SetFocus();
    edit->RecreateWnd();
    edit->HandleNeeded();
    // The handle is fetched on each call because RecreateWnd replaces it, and a stored one would
    // go stale.
    auto transparent = [&] { return (GetWindowLong(edit->GetHandle(), GWL_EXSTYLE) & LONG(WS_EX_TRANSPARENT)) != 0; };
    EXPECT_TRUE(transparent());
    edit->SetFocus();
    EXPECT_FALSE(transparent());
    other->SetFocus();
    EXPECT_TRUE(transparent());
}

// Text with formatting keeps the colour set on the control, since its own colours were chosen
// against it; plain text follows the style.
TEST_F(KxDBRichEditTest, UnderACustomStyleOnlyPlainTextTakesTheStylesEditColour) {
    TStyleManager::SetStyle(u"Velmora Slate");
    const COLORREF styleEdit = ColorToRGB(StyleServices()->GetStyleColor(scEdit));
    COLORREF backs[2] = {};
    for (Integer plain = 0; plain < 2; ++plain) {
        edit->SetSaveFormat(plain ? kxrsfPlainText : kxrsfRTF);
        // Aqua is set in both rounds, so that a result in the style's colour can only come from
        // the style.
        edit->SetColor(clAqua);
        edit->RecreateWnd();
        edit->HandleNeeded();
        TBitmap bmp;
        bmp.SetSize(300, 120);
        SendMessage(edit->GetHandle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bmp.GetCanvas()->GetHandle()), 0);
        // The control is unbound and empty, and this point lies well inside its 300 by 120 area,
        // so the pixel is pure background. Index 0 holds the rich result and index 1 the plain
        // one.
        backs[plain] = COLORREF(bmp.GetCanvas()->GetPixel(250, 100));
    }
    // The style applies to the whole program, so it is put back before the checks and later tests
    // start from the system style.
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    EXPECT_EQ(backs[0], ColorToRGB(clAqua));
    EXPECT_EQ(backs[1], styleEdit);
}

// ---- inside a grid

class KxDBRichEditGridTest : public KxDBRichEditTest {
protected:
    void SetUp() override {
        KxDBRichEditTest::SetUp();
        grid = new TRichHostGrid(form);
        grid->SetParent(form);
        grid->SetBounds(10, 150, 400, 200);
        // The edit was created on the form and becomes a child of the grid here, so its bounds are
        // now counted from the grid's corner. Binding comes last, once the control is in its final
        // place.
        edit->SetParent(grid);
        edit->SetBounds(0, 0, 200, 40);
        Bind(u"Notes");
    }
    TRichHostGrid* grid = nullptr;
};

TEST_F(KxDBRichEditGridTest, NavigationKeysGoToTheGridUnlessTheControlWantsThem) {
    struct Case {
        const char* Name;
        Word Key;
        TShiftState Shift;
        Boolean WantNavigationKeys;
        Boolean ToGrid;
    };
    // Up, Down and the page keys leave the cell unless the control wants them, while Alt+Down
    // stays. Home alone moves the caret within the text, but Ctrl+Home goes to the grid. Escape
    // goes there too when there is no change to undo.
    const Case cases[] = {
        {"down", VK_DOWN, {}, false, true},
        {"up", VK_UP, {}, false, true},
        {"page down", VK_NEXT, {}, false, true},
        {"page up", VK_PRIOR, {}, false, true},
        {"down, wanted", VK_DOWN, {}, true, false},
        {"alt+down", VK_DOWN, {ssAlt}, false, false},
        {"ctrl+home", VK_HOME, {ssCtrl}, false, true},
        {"home", VK_HOME, {}, false, false},
        {"escape, unmodified", VK_ESCAPE, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        edit->SetWantNavigationKeys(c.WantNavigationKeys);
        // The case before may have left the focus on the grid, so it is brought back before each
        // key.
        edit->SetFocus();
        grid->KeysHeard.clear();
        PressKey(c.Key, c.Shift);
        EXPECT_EQ(grid->Focused(), c.ToGrid);
        // The grid must be focused and must also hear the same key first, so a key that merely
        // moves the focus does not pass. The emptiness test comes first to keep the index valid.
        EXPECT_EQ(!grid->KeysHeard.empty() && grid->KeysHeard[0] == c.Key, c.ToGrid);
    }
}

TEST_F(KxDBRichEditGridTest, EnterAndTabThatTheControlDoesNotKeepGoToTheGrid) {
    edit->SetWantReturns(false);
    edit->SetFocus();
    PressKey(VK_RETURN);
    EXPECT_TRUE(grid->Focused());
    // Stops the test here if no key arrived, as the next line reads the first element.
    ASSERT_FALSE(grid->KeysHeard.empty());
    EXPECT_EQ(grid->KeysHeard[0], VK_RETURN);
    // Kept when the control wants returns; a Tab is never typed in a grid.
    edit->SetWantReturns(true);
    edit->SetWantTabs(true);
    edit->SetFocus();
    grid->KeysHeard.clear();
    edit->SetSelStart(0);
    PressKey(VK_TAB);
    EXPECT_EQ(edit->GetText().find(u'\t'), String::npos);
}

TEST_F(KxDBRichEditGridTest, F2OpensTheEditorAndEnterWithoutWantReturnsInsertsNothing) {
    edit->SetFocus();
    PressKey(VK_F2);
    EXPECT_EQ(edit->Executed, 1);
    // With rpoPopupEdit removed F2 no longer asks for the editor, so the count stays at 1.
    edit->SetPopupOptions(edit->GetPopupOptions() - TkxRichEditPopupOptions{rpoPopupEdit});
    PressKey(VK_F2);
    EXPECT_EQ(edit->Executed, 1);
    // Enter in a bound control that does not want returns: to the start.
    edit->SetParent(form);
    // The edit is back on the form, so no grid is there to take Enter. The key moves the caret
    // from 4 to 0 and inserts no line break.
    edit->SetWantReturns(false);
    edit->SetFocus();
    edit->SetSelStart(4);
    PressKey(VK_RETURN);
    EXPECT_EQ(edit->GetSelStart(), 0);
    EXPECT_EQ(edit->GetText(), u"hi there");
}

// Uses the base fixture because the parent must be the class named TkxDBGrid, not the recording
// grid. When a grid passes on the first click of a pair, the edit sees only the second press, and
// ClickTime is how it learns about the first.
TEST_F(KxDBRichEditTest, AClickSoonAfterTheGridsClickIsADoubleClick) {
    auto* dbGrid = new TkxDBGrid(form);
    dbGrid->SetParent(form);
    dbGrid->SetBounds(10, 150, 400, 200);
    edit->SetParent(dbGrid);
    edit->SetBounds(0, 0, 200, 40);
    Bind(u"Notes");
    Integer doubleClicks = 0;
    edit->OnDblClick = [&](TObject*) { ++doubleClicks; };
    // Moves the clock well away from earlier input, so that only ClickTime can pair with the next
    // press.
    Clock::Advance(10000);
    // The grid passed its click on just now: the next press doubles it.
    edit->ClickTime = Integer(GetTickCount());
    Click(edit, TPoint{5, 5});
    EXPECT_EQ(doubleClicks, 1);
    // The time is cleared once used, so a third press cannot count as another double click.
    EXPECT_EQ(edit->ClickTime, 0);
    // a double click in the pack's grid opens the editor window
    EXPECT_EQ(edit->Executed, 1);
    // Too late, or with no click passed on: a single click.
    edit->ClickTime = Integer(GetTickCount());
    // 100 ms past the system's limit, so the press no longer belongs to the click that was passed
    // on.
    Clock::Advance(GetDoubleClickTime() + 100);
    Click(edit, TPoint{5, 5});
    EXPECT_EQ(doubleClicks, 1);
    // Without this pause the press could pair with the one just made and count as an ordinary
    // double click.
    Clock::Advance(GetDoubleClickTime() + 100);
    Click(edit, TPoint{5, 5});
    EXPECT_EQ(doubleClicks, 1);
    // While the grid has the focus the control is outlined in the highlight colour.
    edit->SetFocus();
    {
        test::TTraceScope scope;
        edit->Repaint();
        // The outline is drawn only while the grid has the focus, so with the edit focused no
        // frame may be traced.
        EXPECT_TRUE(test::TraceEntries(scope.Trace(), ctFrameRect).empty());
    }
    dbGrid->SetFocus();
    test::TTraceScope scope;
    edit->Repaint();
    EXPECT_FALSE(test::TraceEntries(scope.Trace(), ctFrameRect).empty());
    EXPECT_FALSE(test::TraceEntries(scope.Trace(), ctFocusRect).empty());
}

TEST_F(KxDBRichEditGridTest, APaintCopyDrawsTheFieldsTextIntoTheCell) {
    data->Next();
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(200, 40);
    test::TTraceScope scope;
    // This flag asks the control to paint a copy of itself for a grid cell into the device context
    // given with WM_PAINT. It is set just around the message, because a later ordinary paint would
    // otherwise be treated as a copy as well.
    edit->SetControlState(edit->GetControlState() + TControlState{csPaintCopy});
    edit->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bitmap->GetCanvas()->GetHandle()), 0);
    edit->SetControlState(edit->GetControlState() - TControlState{csPaintCopy});
    String drawn;
    // Text may be drawn in several pieces, so they are joined before the search.
    for (const String& t : test::TracedTexts(scope.Trace())) drawn += t;
    EXPECT_NE(drawn.find(u"plain"), String::npos) << StringToUtf8(drawn);
    // The control itself still shows its record.
    EXPECT_EQ(edit->GetLines()->Get(0), u"plain words");
    data->First();
    test::TTraceScope again;
    edit->SetControlState(edit->GetControlState() + TControlState{csPaintCopy});
    edit->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bitmap->GetCanvas()->GetHandle()), 0);
    edit->SetControlState(edit->GetControlState() - TControlState{csPaintCopy});
    drawn.clear();
    for (const String& t : test::TracedTexts(again.Trace())) drawn += t;
    // The bold "hi" and the normal " there" are separate runs, so only a word from within one run
    // is looked for.
    EXPECT_NE(drawn.find(u"there"), String::npos) << StringToUtf8(drawn);
}

} // namespace
} // namespace velmora
