// TkxCustomRichEdit's editor entry and copying: the modal editor window and
// the writing back of its result, copies between rich edits, fields and
// temporary files, and the private folder those files live in.
#include "richedit/kxriched.h"
#include "richedit/kxriched_internal.h"
#include "richedit/kxrich.h"
#include "richedit/kxricheditbar.h"
#include "richedit/kxrtfprintpreview.h"

#include "foundation/kxcommon.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/data/field.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/screen.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

using kxriched_detail::TScopedValue;

namespace {

// Runs a modal window around a second rich edit that is set up from the control, and carries its
// content back when the window closes with mrOk and the text was modified. A bound field then
// receives the result through WriteEditorResult, an unbound control through CopyRichEditTo. Copies
// between edits and fields pass through memory streams, or through a file named by
// kxGetUniqueFileName when the copy method asks for one. The window hooks and the private folder's
// path are process-wide statics made on first use, and kxRemoveTemporaryFolder forgets the path so
// that a later request starts a new folder.
TkxRichEditWindowHooks& Hooks() {
    static TkxRichEditWindowHooks hooks;
    return hooks;
}

// The cursor shown for a scope, put back however it ends.
class TScopedCursor {
public:
    // Screen may be null; crDefault is then remembered and no cursor is changed.
    explicit TScopedCursor(TCursor Cursor) : FOld(Screen ? Screen->GetCursor() : crDefault) {
        if (Screen) Screen->SetCursor(Cursor);
    }
    ~TScopedCursor() {
        if (Screen) Screen->SetCursor(FOld);
    }
    TScopedCursor(const TScopedCursor&) = delete;
    TScopedCursor& operator=(const TScopedCursor&) = delete;

private:
    TCursor FOld;
};

// The process's own temporary folder: made once, owner-only.
String& PrivateFolder() {
    static String folder;
    return folder;
}

// Reuses the recorded folder only while it still exists on disk, so a folder deleted from outside
// is replaced by a new one under a new name.
Boolean MakePrivateFolder() {
    if (!PrivateFolder().empty() && DirectoryExists(PrivateFolder())) return true;
    // mkdtemp overwrites the last six X characters in place, which is why a writable std::string
    // is used; the "_KX" before them stays in the name.
    std::string pattern = StringToUtf8(GetTempDirectory()) + "_KXXXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    chmod(pattern.c_str(), S_IRWXU);
    // The trailing delimiter is stored because file names are appended directly to this path, both
    // when making files and when removing them.
    PrivateFolder() = IncludeTrailingPathDelimiter(Utf8ToString(pattern));
    return true;
}

// The editor window with its working copy of the control.
TForm* DefaultEditorForm(TkxCustomRichEdit* Control, TkxCustomRichEdit*& RichEdit1) {
    auto* form = new TkxRichEditForm(Application);
    auto* bar = new TkxRichEditBar(form);
    bar->SetName(u"RichEditBar1");
    form->RichEditBar1 = bar;
    TkxDBRichEdit* edit = bar->GetRichEdit();
    form->RichEdit1 = edit;
    form->OrigRichEdit = Control;
    // The lambda holds a bare pointer to the form, so the edit must not raise this event after the
    // form is gone.
    edit->OnSelectionChange = [form](TObject* Sender) { form->RichEdit1SelectionChange(Sender); };
    RichEdit1 = edit;
    return form;
}

} // namespace

// Replaces the whole set at once. A hook left empty makes Execute or PrintPreview fall back to the
// built-in window.
void kxSetRichEditWindowHooks(TkxRichEditWindowHooks Value) { Hooks() = std::move(Value); }
const TkxRichEditWindowHooks& kxRichEditWindowHooks() { return Hooks(); }

// On failure the result is false and FileName is empty. Names are drawn at random and may repeat,
// so the loop can give up after 65536 tries even if some name is still free.
Boolean kxGetUniqueFileName(String& FileName) {
    FileName.clear();
    if (!MakePrivateFolder()) return false;
    static std::mt19937 gen{std::random_device{}()};
    for (Integer attempt = 0; attempt < 0x10000; ++attempt) {
        char hex[8];
        // Sixteen bits give one to four unpadded hex digits: 0x2F becomes "_KX2F.tmp". The
        // longest, "FFFF", fits the buffer with its terminator.
        std::snprintf(hex, sizeof hex, "%X", unsigned(gen() & 0xFFFF));
        const String name = PrivateFolder() + u"_KX" + Utf8ToString(hex) + u".tmp";
        // made here, exclusively and for the owner only: the file exists
        // once the name is answered
        const int fd = open(StringToUtf8(name).c_str(), O_CREAT | O_EXCL | O_WRONLY, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            close(fd);
            FileName = name;
            return true;
        }
        // Only a name already taken is worth another draw; other errors, such as a missing folder
        // or denied access, end the search at once.
        if (errno != EEXIST) return false;
    }
    return false;
}

// Removes plain files only. A subdirectory would survive unlink, rmdir would then fail silently,
// and the path is forgotten all the same.
void kxRemoveTemporaryFolder() {
    String& folder = PrivateFolder();
    if (folder.empty()) return;
    const std::string path = StringToUtf8(folder);
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") unlink((path + name).c_str());
        }
        closedir(dir);
    }
    rmdir(path.c_str());
    folder.clear();
}

// ---- the editor window

Boolean TkxCustomRichEdit::Execute() {
    TkxCustomRichEdit* edit = nullptr;
    TForm* form = nullptr;
    {
        // The hourglass covers only loading and building; its scope ends before the window is
        // shown, so the user doesn't edit under it.
        TScopedCursor hourglass(crHourGlass);
        LoadMemo();
        form = Hooks().CreateEditorForm ? Hooks().CreateEditorForm(this, edit) : DefaultEditorForm(this, edit);
    }
    if (!form || !edit) {
        // A hook may return a form without setting the edit, so the form is released here;
        // deleting a null form does nothing.
        delete form;
        throw EInvalidOperation(u"The rich text editor window could not be made");
    }
    const TCursor cursor = Screen ? Screen->GetCursor() : crDefault;
    RichEditForm = form;
    DialogRichEdit = edit;
    Boolean confirmed = false;
    // Runs on both the normal and the exception path. The two members are reset first so that they
    // never point at a window being destroyed, and the edit is emptied before the form that holds
    // it is deleted.
    auto cleanUp = [&] {
        DialogRichEdit = nullptr;
        RichEditForm = nullptr;
        if (Screen) Screen->SetCursor(cursor);
        edit->ILines()->Clear();
        delete form;
    };
    try {
        edit->SetMSVersion(GetMSVersion());
        edit->SetOleOptions(GetOleOptions());
        edit->SetScrollBars(GetEditorOptions().Contains(reoShowHorzScroll) && GetEditWidth() == rewPrinterSize
                                ? ssBoth
                                : ssVertical);
        edit->SetWordWrap(GetWordWrap());
        edit->SetPrintPreviewCaption(GetPrintPreviewCaption());
        edit->SetParent(form);
        edit->SetBounds(0, 60, 595, 330);
        edit->SetHideSelection(false);
        edit->SetTabOrder(3);
        edit->SetWantTabs(true);
        edit->SetPopupOptions(TkxRichEditPopupOptions{rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupFont,
                                                      rpoPopupBullet, rpoPopupParagraph});
        edit->SetEditorCaption(u"Edit Rich Text");
        edit->SetMeasurementUnits(muInches);
        edit->SetName(u"RichEdit1");
        edit->SetZoomFactor(GetZoomFactor());
        form->SetActiveControl(edit);
        form->SetCaption(GetEditorCaption());
        edit->GetFont()->Assign(GetFont());
        edit->SetPrintHeader(GetPrintHeader());
        edit->SetPrintFooter(GetPrintFooter());
        edit->OnPrintHeader = OnPrintHeader;
        edit->OnPrintFooter = OnPrintFooter;
        edit->SetWantReturns(true);
        edit->SetMeasurementUnits(GetMeasurementUnits());
        edit->OnInitDialog = OnInitDialog;
        edit->OnSpellCheck = OnSpellCheck;
        edit->SetPrintMargins(GetPrintMargins());
        edit->SetEditWidth(GetEditWidth());
        edit->SetPrintPageSize(GetPrintPageSize());
        edit->SetHighlightColor(GetHighlightColor());
        edit->SetHideScrollBars(GetHideScrollBars());
        if (GetEditorOptions().Contains(reoUseBackColor)) edit->SetColor(GetColor());
        // At design time every option in the enum range is switched on, whatever the control has
        // set, then the two that are not wanted are taken out again. The loop relies on
        // reoShowLoad and reoShowHorzScroll bounding that range.
        if (FComponentState.Contains(csDesigning)) {
            TkxRichEditOptions all = GetEditorOptions();
            for (Integer o = reoShowLoad; o <= reoShowHorzScroll; ++o) all.Include(TkxRichEditOption(o));
            all.Exclude(reoUseBackColor);
            all.Exclude(reoNoConfirmation);
            edit->SetEditorOptions(all);
            edit->SetReadOnly(false);
        } else {
            edit->SetEditorOptions(GetEditorOptions());
            // The qualified call runs the base class setter directly, passing by any version the
            // rich edit classes define.
            edit->TCustomEdit::SetReadOnly(GetReadOnly());
        }
        edit->SetMaxLength(GetMaxLength());
        edit->SetAutoURLDetect(GetAutoURLDetect());
        edit->OnURLOpen = OnURLOpen;

        // where the window goes: placed here, not by the system
        form->SetPosition(poDesigned);
        const TRect work = Screen ? Screen->GetWorkAreaRect() : TRect{0, 0, 1024, 768};
        TkxFormPosition* position = GetEditorPosition();
        if (position->GetWidth() > 0) form->SetWidth(position->GetWidth());
        if (position->GetHeight() > 0) form->SetHeight(position->GetHeight());
        const Integer ppi = form->GetCurrentPPI() > 0 ? form->GetCurrentPPI() : 96;
        // A Left below 1 means centred, so 0 can't be asked for as a real position. With a work
        // area 1920 wide starting at 0 and a width of 800 at 144 ppi, the scaled width is 1200 and
        // Left becomes 360. Top follows the same rule.
        if (position->GetLeft() < 1)
            form->SetLeft(work.Left + (work.Width() - form->GetWidth() * ppi / 96) / 2);
        else
            form->SetLeft(position->GetLeft());
        if (position->GetTop() < 1)
            form->SetTop(work.Top + (work.Height() - form->GetHeight() * ppi / 96) / 2);
        else
            form->SetTop(position->GetTop());

        // Called after all settings and the placement, so whatever a handler changes on the form
        // is still in force when it is shown.
        DoCreateDialog(form);
        confirmed = form->ShowModal() == mrOk;
        if (confirmed) {
            // Unmodified text is not written back, which leaves the field untouched; the margins
            // and page size below are taken on every mrOk.
            if (edit->GetModified()) {
                BeginEditing();
                TField* field = GetField();
                if (field) WriteEditorResult(edit, field);
                else edit->CopyRichEditTo(this);
                DoCloseDialog(form);
                SetModified(true);
            } else {
                DoCloseDialog(form);
            }
            GetPrintMargins()->Assign(edit->GetPrintMargins());
            SetPrintPageSize(edit->GetPrintPageSize());
        } else {
            DoCloseDialog(form);
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    return confirmed;
}

// The field type picks the form of the result: a wide memo gets a string, other BLOB fields the
// raw saved bytes, and the rest a string decoded from those bytes as UTF-8.
void TkxCustomRichEdit::WriteEditorResult(TkxCustomRichEdit* Edit, TField* Field) {
    auto* blob = dynamic_cast<TBlobField*>(Field);
    if (blob && blob->GetBlobType() == ftWideMemo) {
        if (Edit->GetPlainText()) {
            Field->SetAsString(Edit->GetText());
        } else {
            TBytesStream stream;
            Edit->ILines()->SaveToStream(&stream);
            TBytes bytes = stream.GetBytes();
            // The stream's buffer can be larger than what was written, so it is cut to the stream
            // size; otherwise the spare bytes would be decoded into the text.
            bytes.resize(std::size_t(stream.GetSize()));
            Field->SetAsString(TEncoding::UTF8()->GetString(bytes));
        }
    } else if (blob) {
        TMemoryStream stream;
        Edit->ILines()->SaveToStream(&stream);
        // Saving leaves the position at the end, so it is rewound before the field reads.
        stream.SetPosition(0);
        blob->LoadFromStream(&stream);
    } else {
        TBytesStream stream;
        Edit->ILines()->SaveToStream(&stream);
        TBytes bytes = stream.GetBytes();
        bytes.resize(std::size_t(stream.GetSize()));
        Field->SetAsString(TEncoding::UTF8()->GetString(bytes));
    }
}

void TkxCustomRichEdit::DblClick() {
    TCustomRichEdit::DblClick();
    // The parent is matched by class name, so this code needs no grid header. Elsewhere a double
    // click keeps only its inherited behaviour.
    if (GetParent() && kxIsClass(GetParent(), u"TkxDBGrid")) Execute();
}

void TkxCustomRichEdit::PrintPreview() {
    if (Hooks().PrintPreview) Hooks().PrintPreview(this);
    else TkxRtfPreviewForm::Preview(this);
}

// ---- copying

void TkxCustomRichEdit::CopyRichEditTo(TCustomRichEdit* Target) {
    if (!Target) return;
    TScopedCursor hourglass(crHourGlass);
    // Set on this control, not on the target, and put back on every way out, including the early
    // returns.
    TScopedValue<Boolean> skip(SkipChange, true);
    auto* rich = dynamic_cast<TkxCustomRichEdit*>(Target);
    TField* field = GetField();
    // When the field's content is not loaded here yet, a target of this class reads the field
    // itself and this control stays unloaded; other targets need the memo loaded first.
    if (field && !IsMemoLoaded()) {
        if (rich) {
            rich->CopyRichEditFromBlob(field);
            return;
        }
        LoadMemo();
    }
    if (FRichEditCopyMethod == recmByTempFile) {
        String name;
        if (!kxGetUniqueFileName(name)) {
            MessageDlg(u"Fail to create temporary file.", mtError, TMsgDlgButtons{mbOK}, 0);
            return;
        }
        // the file goes however the copy ends
        struct TRemove {
            // The reference is valid because name is declared earlier and so is destroyed later
            // than this guard.
            const String& Name;
            ~TRemove() { DeleteFile(Name); }
        } remove{name};
        GetLines()->SaveToFile(name);
        Target->GetLines()->LoadFromFile(name);
        return;
    }
    auto* blob = dynamic_cast<TBlobField*>(field);
    if (GetPlainText() && blob && blob->GetBlobType() == ftWideMemo) {
        Target->GetLines()->SetTextStr(GetLines()->GetTextStr());
        return;
    }
    TMemoryStream stream;
    // A plain target can't use formatting codes, so this control is switched to plain text just
    // for the save. Switching back to false is right because this branch is entered only when it
    // was false.
    if (Target->GetPlainText() && !GetPlainText()) {
        SetPlainText(true);
        try {
            ILines()->SaveToStream(&stream);
        } catch (...) {
            SetPlainText(false);
            throw;
        }
        SetPlainText(false);
    } else {
        ILines()->SaveToStream(&stream);
    }
    stream.SetPosition(0);
    const Integer maxLength = Target->GetMaxLength();
    // When both controls have a limit, the target's is raised by one for the load, for example
    // from 100 to 101, and restore puts 100 back even if loading throws.
    if (GetMaxLength() > 0 && maxLength > 0) Target->SetMaxLength(maxLength + 1);
    auto restore = [&] {
        if (GetMaxLength() > 0 && maxLength > 0) Target->SetMaxLength(maxLength);
    };
    try {
        // Both branches load the same stream; they differ in the class through which GetLines is
        // called. The else branch can use rich freely because a null one is caught by the
        // condition.
        if (PatchOn(12) || GetPlainText() || Target->GetPlainText() || !rich) Target->GetLines()->LoadFromStream(&stream);
        else rich->GetLines()->LoadFromStream(&stream);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// A null Field fails the cast as well and raises the same exception. BeginEditing is not called
// here, unlike in Execute.
void TkxCustomRichEdit::CopyRichEdittoBlob(TField* Field) {
    auto* blob = dynamic_cast<TBlobField*>(Field);
    if (!blob) throw EInvalidOperation(u"The rich text can be copied only into a BLOB field");
    TScopedCursor hourglass(crHourGlass);
    TMemoryStream stream;
    ILines()->SaveToStream(&stream);
    stream.SetPosition(0);
    blob->LoadFromStream(&stream);
}

void TkxCustomRichEdit::AppendRichEditFrom(TCustomRichEdit* Source) {
    if (!Source) return;
    // the source's rich text, whatever it shows; it keeps its own state
    const Boolean sourcePlain = Source->GetPlainText();
    Source->SetPlainText(false);
    TMemoryStream stream;
    try {
        Source->GetLines()->SaveToStream(&stream);
    } catch (...) {
        Source->SetPlainText(sourcePlain);
        throw;
    }
    Source->SetPlainText(sourcePlain);
    // An empty selection at the very end makes the loaded text an addition instead of a
    // replacement.
    SetSelStart(GetTextLen());
    SetSelLength(0);
    stream.SetPosition(0);
    // This control is switched to rich mode for the load so that formatting is kept, and its own
    // mode returns on success and on failure.
    const Boolean plain = GetPlainText();
    SetPlainText(false);
    try {
        LoadPacketsFromStream(&stream, true, 0);
    } catch (...) {
        SetPlainText(plain);
        throw;
    }
    SetPlainText(plain);
}

} // namespace velmora
