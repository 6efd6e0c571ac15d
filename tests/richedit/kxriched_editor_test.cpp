// The rich edit's editor entry, copies to other rich edits and fields, its
// temporary files, the popup menu and the links of its text.
#include "richedit/kxriched.h"

#include "foundation/kxintl.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/geometry.h"
#include "platform/windows/messages.h"
#include "platform/windows/screen.h"
#include "platform/windows/services.h"
#include "platform/windows/shell.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/menuscript.h"

#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace velmora {
namespace {

// The space after a control word ends that word and is not text, so this reads "bold plain":
// characters 0 to 3 are bold, 4 is a plain space and 5 to 9 are the plain word. The tests below
// rely on these positions.
const String kBoldRtf = u"{\\rtf1\\ansi {\\b bold} plain}";

// Bold from Start over Length characters.
bool Bold(TCustomRichEdit* E, Integer Start, Integer Length) {
    // The check moves the control's selection and leaves it there, so a test that needs its own
    // selection must set it again afterwards. The start goes first because the length counts from
    // it.
    E->SetSelStart(Start);
    E->SetSelLength(Length);
    return E->GetSelAttributes()->GetStyle().Contains(fsBold);
}

// Keeps the closing slash, so a folder's length is also where the bare name starts. Without a
// slash, rfind gives npos, npos + 1 wraps to 0 and the result is empty.
String FolderOf(const String& File) { return File.substr(0, File.rfind(u'/') + 1); }

// Entries that start with a dot are skipped, which leaves out "." and ".." as well as hidden
// files. A folder that cannot be opened also counts as 0.
Integer FilesIn(const String& Folder) {
    Integer n = 0;
    if (DIR* d = opendir(StringToUtf8(Folder).c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// The structure starts zeroed, so a failed stat yields mode 0, which matches neither of the modes
// the tests expect. The mask drops the file type and keeps the permission bits.
unsigned ModeOf(const String& Path) {
    struct stat st {};
    stat(StringToUtf8(Path).c_str(), &st);
    return st.st_mode & 0777;
}

// Gives each test two rich edits on one shown form, the source filled with the formatted text and
// the target left empty. The form owns both edits, so they are plain pointers that no test
// deletes.
class KxRichEditEditorTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        form = ShowForm(Bounds(100, 100, 500, 400));
        source = MakeEdit(10);
        target = MakeEdit(200);
        source->SetRtfText(kBoldRtf);
    }
    void TearDown() override {
        // Deleting the form frees the edits too, and it happens before the base class takes down
        // what it set up.
        delete form;
        test::ControlsTest::TearDown();
    }
    // The edits are 150 high, so tops of 10 and 200 keep them apart. The parent is set before the
    // handle is asked for, because a child window needs its parent's window to exist.
    TkxDBRichEdit* MakeEdit(Integer Top) {
        auto* e = new TkxDBRichEdit(form);
        e->SetParent(form);
        e->SetBounds(10, Top, 300, 150);
        e->HandleNeeded();
        return e;
    }
    TForm* form = nullptr;
    TkxDBRichEdit* source = nullptr;
    TkxDBRichEdit* target = nullptr;
};

// ---- copying

TEST_F(KxRichEditEditorTest, CopiesKeepTheFormatsByMemoryAndByTemporaryFile) {
    // Both methods must give the same result. The target is set back to "old" on each pass, so the
    // second pass cannot succeed on what the first one left.
    for (TkxRichEditCopyMethod method : {recmByMemory, recmByTempFile}) {
        SCOPED_TRACE(int(method));
        target->SetText(u"old");
        source->SetRichEditCopyMethod(method);
        source->CopyRichEditTo(target);
        EXPECT_EQ(target->GetText(), u"bold plain");
        EXPECT_TRUE(Bold(target, 0, 4));
        EXPECT_FALSE(Bold(target, 5, 5));
    }
    // a plain-text target gets the text only
    target->SetPlainText(true);
    // The loop ended with the temporary file method, so the memory method has to be chosen again.
    source->SetRichEditCopyMethod(recmByMemory);
    source->CopyRichEditTo(target);
    // Just the first ten characters are compared, so a line end after them would not fail the
    // test. The next check shows that no RTF code arrived as visible text.
    EXPECT_EQ(target->GetText().substr(0, 10), u"bold plain");
    EXPECT_EQ(target->GetText().find(u"rtf"), String::npos);
    EXPECT_FALSE(source->GetPlainText());
}

TEST_F(KxRichEditEditorTest, TemporaryFilesArePrivateAndGoAfterUseAlsoOnErrors) {
    String first, second;
    ASSERT_TRUE(kxGetUniqueFileName(first));
    // The second name is asked for while the first file still exists, so the two must differ.
    ASSERT_TRUE(kxGetUniqueFileName(second));
    EXPECT_NE(first, second);
    const String folder = FolderOf(first);
    EXPECT_EQ(FolderOf(second), folder);
    EXPECT_TRUE(FileExists(first)); // the name is taken by a file
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(first), 0600u);
    // The folder string ends in a slash, so its size is the offset of the bare file name.
    const String name = first.substr(folder.size());
    // Searching backwards from position 0 can match at the very start and nowhere else, which
    // makes this a prefix test.
    EXPECT_EQ(name.rfind(u"_KX", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), u".tmp");
    // Three characters of prefix, at most four in the middle and four of extension: 11 at most.
    EXPECT_LE(name.size(), std::size_t(3 + 4 + 4));
    // Both files must go now, or the counts of 0 below would find them.
    DeleteFile(first);
    DeleteFile(second);

    // the copy's file is gone once it is done, and when the load fails
    source->SetRichEditCopyMethod(recmByTempFile);
    source->CopyRichEditTo(target);
    EXPECT_EQ(FilesIn(folder), 0);
    // It has no owner either, so the unique_ptr frees it. The copy method is still the temporary
    // file, so the failed load also tests the clean-up.
    auto* homeless = new TkxDBRichEdit(nullptr); // no parent window: it cannot load
    std::unique_ptr<TkxDBRichEdit> keep(homeless);
    EXPECT_ANY_THROW(source->CopyRichEditTo(homeless));
    EXPECT_EQ(FilesIn(folder), 0);

    // no file can be made (a temporary folder where nothing can be
    // written, even by an administrator): the message and no copy
    kxRemoveTemporaryFolder();
    EXPECT_FALSE(DirectoryExists(folder));
    const char* oldTmp = std::getenv("TMPDIR");
    // The text is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // oldTmp serves just to tell whether the variable was set at all.
    const std::string keepTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", "/proc", 1);
    target->SetText(u"kept");
    // Earlier requests are dropped so that the count of 1 below belongs to this failure.
    ScriptedDialogs().Clear();
    source->CopyRichEditTo(target);
    // Starts non-empty, so finding it empty proves that the failing call cleared it.
    String none = u"x";
    EXPECT_FALSE(kxGetUniqueFileName(none));
    EXPECT_TRUE(none.empty());
    // The variable is put back before the ASSERT below, which leaves the test at once when it
    // fails and would otherwise hand the wrong folder to later tests.
    if (oldTmp) setenv("TMPDIR", keepTmp.c_str(), 1);
    else unsetenv("TMPDIR");
    EXPECT_EQ(target->GetText(), u"kept");
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Fail to create temporary file.");
}

TEST_F(KxRichEditEditorTest, AppendingAddsTheSourceAtTheEnd) {
    target->SetText(u"start ");
    // The source is switched to plain text on purpose: the bold must still come across, and the
    // switch must be on again afterwards.
    source->SetPlainText(true);
    target->AppendRichEditFrom(source);
    EXPECT_EQ(target->GetText(), u"start bold plain");
    // "start " is six characters long, so the appended bold word covers 6 to 9.
    EXPECT_TRUE(Bold(target, 6, 4));
    EXPECT_TRUE(source->GetPlainText());
}

TEST_F(KxRichEditEditorTest, CopiesGoIntoAndOutOfBlobFields) {
    // The first list names the fields with their types and the second is the one record, with ID 1
    // and an empty body.
    TClientDataSet* data = test::BuildDataSet(form, {{u"ID:Integer", u"Body:Blob"}, {u"1", u""}});
    // The record must be in edit state before a field is written, and Post stores it before the
    // copy back reads the field.
    data->Edit();
    TField* body = data->FieldByName(u"Body");
    source->CopyRichEdittoBlob(body);
    data->Post();
    target->CopyRichEditFromBlob(body);
    EXPECT_EQ(target->GetText(), u"bold plain");
    EXPECT_TRUE(Bold(target, 0, 4));
    // ID is an integer field, and a copy into it must end in an exception.
    EXPECT_THROW(source->CopyRichEdittoBlob(data->FieldByName(u"ID")), EInvalidOperation);
}

// ---- the editor window

TEST_F(KxRichEditEditorTest, TheEditorWritesBackOnlyWhenConfirmed) {
    // Clears the flag so that the check after the cancelled run shows whether the run set it.
    source->SetModified(false);
    source->GetPrintMargins()->SetLeft(1);
    // Filled by the handler below. If the window never opened, the expectations inside the handler
    // would not run, and the check on this pointer would report it.
    TCustomForm* shown = nullptr;
    // Runs while Execute waits on the modal window, the time when RichEditForm and DialogRichEdit
    // are set. An ASSERT in here leaves the handler, not the test.
    Responder.OnModalForm([&](TCustomForm* Form) {
        shown = Form;
        EXPECT_EQ(source->RichEditForm, Form);
        ASSERT_TRUE(source->DialogRichEdit);
        EXPECT_EQ(source->DialogRichEdit->GetText(), u"bold plain");
        EXPECT_EQ(Form->GetCaption(), u"Edit Rich Text");
        source->DialogRichEdit->SetText(u"changed");
        // The flag is set by hand so that closing with Cancel leads to the question about keeping
        // the changes, which is answered below with No.
        source->DialogRichEdit->SetModified(true);
        source->DialogRichEdit->GetPrintMargins()->SetLeft(2);
        Form->SetModalResult(mrCancel);
    });
    ScriptedDialogs().Answer(mrNo); // do not keep the changes
    EXPECT_FALSE(source->Execute());
    ASSERT_TRUE(shown);
    EXPECT_EQ(source->GetText(), u"bold plain");
    EXPECT_FALSE(source->GetModified());
    EXPECT_DOUBLE_EQ(source->GetPrintMargins()->GetLeft(), 1);
    // Both pointers must be cleared once Execute returns.
    EXPECT_FALSE(source->DialogRichEdit);
    EXPECT_FALSE(source->RichEditForm);

    // centred in the working area at its size while the position is all zero
    Responder.OnModalForm([&](TCustomForm* Form) {
        const TRect work = Screen->GetWorkAreaRect();
        // The rest of the width is split evenly: a form 600 wide in a working area 1000 wide
        // starts 200 in from its left edge.
        EXPECT_EQ(Form->GetLeft(), work.Left + (work.Width() - Form->GetWidth()) / 2);
        EXPECT_EQ(Form->GetTop(), work.Top + (work.Height() - Form->GetHeight()) / 2);
        source->DialogRichEdit->SetSelStart(0);
        source->DialogRichEdit->SetSelLength(4);
        // Replaces the four selected characters, so "bold plain" becomes "BOLD plain".
        source->DialogRichEdit->SetSelText(u"BOLD");
        source->DialogRichEdit->SetModified(true);
        source->DialogRichEdit->GetPrintMargins()->SetLeft(2);
        Form->SetModalResult(mrOk);
    });
    EXPECT_TRUE(source->Execute());
    EXPECT_EQ(source->GetText(), u"BOLD plain");
    EXPECT_TRUE(source->GetModified());
    EXPECT_DOUBLE_EQ(source->GetPrintMargins()->GetLeft(), 2);
}

TEST_F(KxRichEditEditorTest, TheEditorsResultGoesIntoTheField) {
    TClientDataSet* data = test::BuildDataSet(form, {{u"ID:Integer", u"Notes:Memo"}, {u"1", kBoldRtf}});
    auto* ds = new TDataSource(form);
    ds->SetDataSet(data);
    target->SetDataSource(ds);
    target->SetDataField(u"Notes");
    // Lets waiting messages run so that the record's text is in the control before the editor
    // opens.
    Pump();
    Responder.OnModalForm([&](TCustomForm* Form) {
        // Position 10 is the end of "bold plain", so the new text follows the last word.
        target->DialogRichEdit->SetSelStart(10);
        target->DialogRichEdit->SetSelText(u" more");
        target->DialogRichEdit->SetModified(true);
        Form->SetModalResult(mrOk);
    });
    EXPECT_TRUE(target->Execute());
    // Execute leaves the record in edit state. Storing it stays the caller's task, hence the Post.
    EXPECT_EQ(data->GetState(), dsEdit);
    data->Post();
    EXPECT_NE(data->FieldByName(u"Notes")->GetAsString().find(u"plain more"), String::npos);
}

TEST_F(KxRichEditEditorTest, AnEditorWindowThatFailsIsFreedAndTheStateRestored) {
    TkxRichEditWindowHooks hooks;
    TForm* made = nullptr;
    // The hook returns the window and hands back its rich edit through the reference parameter.
    // The form has no owner and this test does not delete it, so freeing it after the failure
    // falls to Execute.
    hooks.CreateEditorForm = [&](TkxCustomRichEdit*, TkxCustomRichEdit*& RichEdit1) {
        made = new TForm(nullptr);
        RichEdit1 = new TkxDBRichEdit(made);
        // The exception comes as the window is shown, when the form and its edit already exist.
        made->OnShow = [](TObject*) { throw EInvalidOperation(u"window broke"); };
        return made;
    };
    kxSetRichEditWindowHooks(hooks);
    // A known cursor beforehand lets the check after the failure tell whether it was restored.
    Screen->SetCursor(crDefault);
    EXPECT_THROW(source->Execute(), EInvalidOperation);
    EXPECT_FALSE(source->RichEditForm);
    EXPECT_FALSE(source->DialogRichEdit);
    EXPECT_EQ(Screen->GetCursor(), crDefault);
    EXPECT_EQ(source->GetText(), u"bold plain");
}

// ---- the popup menu

TEST_F(KxRichEditEditorTest, ThePopupShowsItsItemsInOrderWithTheirSeparators) {
    ASSERT_TRUE(source->DefaultPopupMenu);
    // The qualified call uses TControl's own version, whatever the rich edit declares under the
    // same name.
    EXPECT_EQ(source->TControl::GetPopupMenu(), source->DefaultPopupMenu);
    TkxRichEditPopupMenuLabels* l = kxInternational->GetRichEdit()->GetPopupMenuLabels();
    source->SetSelStart(0);
    source->SetSelLength(4);
    // Called directly, this brings the items up to date without a menu on the screen. The
    // selection made just before it is what enables Cut.
    source->PopupMenuPopup(nullptr);
    TMenuItem* items = source->DefaultPopupMenu->GetItems();
    std::vector<String> visible;
    for (Integer i = 0; i < items->GetCount(); ++i)
        if (items->GetItems(i)->GetVisible()) visible.push_back(items->GetItems(i)->GetCaption());
    // the spell check needs OnSpellCheck; bold, italic and underline are off
    const std::vector<String> expected = {
        l->GetEditCaption(),   u"-", l->GetCutCaption(),        l->GetCopyCaption(),     l->GetPasteCaption(),
        u"-",                  l->GetFontCaption(),             l->GetBulletStyleCaption(), l->GetParagraphCaption(),
        l->GetTabsCaption(),   u"-",                            l->GetFindCaption(),     l->GetReplaceCaption(),
        u"-",                  l->GetInsertObjectCaption()};
    EXPECT_EQ(visible, expected);
    EXPECT_TRUE(source->PopupCut->GetEnabled());
    EXPECT_TRUE(source->PopupBullet->GetVisible());
    EXPECT_FALSE(source->PopupBullet->GetChecked());

    // Assigning the handler is not enough by itself: the items are worked out again at the next
    // popup, so each change here is followed by one.
    source->OnSpellCheck = [](TObject*) {};
    source->PopupMenuPopup(nullptr);
    EXPECT_TRUE(source->PopupSpellCheck->GetVisible());
    source->SetOleOptions(TkxRichEditOleOptions{reoDisableOLE});
    source->PopupMenuPopup(nullptr);
    EXPECT_FALSE(source->PopupInsertObject->GetVisible());
    // With its group empty, the separator goes as well. Otherwise the menu would end in a line.
    EXPECT_FALSE(source->PopupSep5->GetVisible());
    EXPECT_TRUE(source->PopupSep4->GetVisible()); // find and replace, spell check
}

TEST_F(KxRichEditEditorTest, AReadOnlyPopupOffersOnlyViewingItems) {
    source->SetReadOnly(true);
    source->OnSpellCheck = [](TObject*) {};
    source->SetSelStart(0);
    source->SetSelLength(4);
    source->PopupMenuPopup(nullptr);
    TkxRichEditPopupMenuLabels* l = kxInternational->GetRichEdit()->GetPopupMenuLabels();
    EXPECT_EQ(source->PopupEdit->GetCaption(), l->GetViewCaption());
    for (TMenuItem* hidden : {source->PopupFont, source->PopupParagraph, source->PopupTabs, source->PopupReplace,
                              source->PopupInsertObject, source->PopupSpellCheck, source->PopupBullet})
        EXPECT_FALSE(hidden->GetVisible()) << std::string(hidden->GetCaption().begin(), hidden->GetCaption().end());
    EXPECT_TRUE(source->PopupFind->GetVisible());
    EXPECT_FALSE(source->PopupCut->GetEnabled());
    // Copy leaves the text unchanged, so it stays enabled for the selection while Cut and Paste do
    // not.
    EXPECT_TRUE(source->PopupCopy->GetEnabled());
    EXPECT_FALSE(source->PopupPaste->GetEnabled());
    // the options themselves are kept
    EXPECT_TRUE(source->GetPopupOptions().Contains(rpoPopupFont));
}

TEST_F(KxRichEditEditorTest, ARightClickPopsTheMenuAndItsItemsRunTheirCommands) {
    // Bold is not among the items shown by default, so its option is added first.
    source->SetPopupOptions(source->GetPopupOptions() + TkxRichEditPopupOptions{rpoPopupBold});
    source->SetSelStart(5);
    source->SetSelLength(5);
    const TPoint at{20, 10};
    // The choice must be scripted before the click, as the menu takes its answer while it is
    // shown.
    test::ScriptPopupChoices({u"Bold"});
    // The press sets BeforePopup, and the release with the messages after it shows the menu and
    // clears it. That is why the lone release further down shows nothing.
    source->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.X, at.Y));
    EXPECT_TRUE(source->BeforePopup);
    source->Perform(WM_RBUTTONUP, 0, MAKELPARAM(at.X, at.Y));
    Pump();
    ASSERT_EQ(test::PopupsShown().size(), 1u);
    EXPECT_EQ(test::PopupsShown()[0].Menu, source->DefaultPopupMenu);
    EXPECT_FALSE(source->BeforePopup);
    // the right click kept the selection: the plain word turned bold
    EXPECT_TRUE(Bold(source, 5, 5));
    EXPECT_TRUE(source->PopupBold->GetChecked());
    // a second request before the next press shows nothing
    source->Perform(WM_RBUTTONUP, 0, MAKELPARAM(at.X, at.Y));
    Pump();
    EXPECT_EQ(test::PopupsShown().size(), 1u);
}

// ---- links

class KxRichEditLinkTest : public KxRichEditEditorTest {
protected:
    void SetUp() override {
        KxRichEditEditorTest::SetUp();
        // Detection is on before the text goes in, so the links are found as it is set. The web
        // link covers characters 3 to 22 and the ftp link 27 to 49, with plain text around them.
        source->SetAutoURLDetect(true);
        source->SetText(u"go http://example.org/a or ftp://files.example.org now");
        // Records each link heard and answers through the reference parameter whether the control
        // should open the link itself.
        source->OnURLOpen = [this](TkxCustomRichEdit*, const String& Link, Boolean& UseDefault) {
            Heard.push_back(Link);
            UseDefault = UseDefaultAnswer;
        };
    }
    // A left click on the character at Pos.
    void ClickAt(Integer Pos, Integer ReleaseAt = -1) {
        // The control reports where the character is, so the click does not depend on font or
        // layout.
        TPoint p;
        source->Perform(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), Pos);
        TPoint q = p;
        // With the default of -1 the button is released where it was pressed.
        if (ReleaseAt >= 0) source->Perform(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&q), ReleaseAt);
        // The reported point is the character's top left corner. The small offset moves the click
        // inside the character.
        source->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X + 1, p.Y + 2));
        source->Perform(WM_LBUTTONUP, 0, MAKELPARAM(q.X + 1, q.Y + 2));
        Pump();
    }
    std::vector<String> Heard;
    Boolean UseDefaultAnswer = true;
};

TEST_F(KxRichEditLinkTest, OnlyWebAndMailLinksOpenByDefault) {
    ClickAt(6);
    ASSERT_EQ(Heard.size(), 1u);
    EXPECT_EQ(Heard[0], u"http://example.org/a");
    ASSERT_EQ(ShellExecutesRecorded().size(), 1u);
    EXPECT_EQ(ShellExecutesRecorded()[0].Operation, u"OPEN");
    EXPECT_EQ(ShellExecutesRecorded()[0].File, u"http://example.org/a");
    EXPECT_EQ(ShellExecutesRecorded()[0].Wnd, source->GetHandle());
    // another scheme goes to the program only
    ClickAt(30);
    ASSERT_EQ(Heard.size(), 2u);
    EXPECT_EQ(Heard[1], u"ftp://files.example.org");
    EXPECT_EQ(ShellExecutesRecorded().size(), 1u);
    // the program may keep a web link for itself
    UseDefaultAnswer = false;
    // The handler hears the link again, which makes three, but its answer of false keeps the
    // control from opening it.
    ClickAt(6);
    EXPECT_EQ(Heard.size(), 3u);
    EXPECT_EQ(ShellExecutesRecorded().size(), 1u);
    // a click on plain text is no link
    ClickAt(0);
    EXPECT_EQ(Heard.size(), 3u);
}

TEST_F(KxRichEditLinkTest, WithoutDetectionClicksOpenNothing) {
    // The links were already detected during the set-up, so this also shows that existing ones
    // stop reacting.
    source->SetAutoURLDetect(false);
    // Without this bit in the event mask a rich edit does not send link notifications to its
    // parent.
    EXPECT_EQ(source->Perform(EM_GETEVENTMASK) & LRESULT(ENM_LINK), 0);
    ClickAt(6);
    EXPECT_TRUE(Heard.empty());
    EXPECT_TRUE(ShellExecutesRecorded().empty());
}

} // namespace
} // namespace velmora
