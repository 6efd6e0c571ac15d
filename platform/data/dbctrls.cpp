/*
 * Binds a memo and an image control to one field, each through a TFieldDataLink it owns. Data
 * flows in when the link fires OnDataChange, which reloads the text or the picture from the field.
 * Only the memo writes back: an edit marks the link as modified, and the link's OnUpdateData
 * callback copies the text into the field. Both controls keep the data source pointer in the link
 * alone and drop it when the source announces its removal.
 */
#include "platform/data/dbctrls.h"

#include "platform/classes/publishing.h"
#include "platform/controls/controlpublish_look.h"
#include "platform/data/dataset.h"
#include "platform/controls/controls_messages.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/windows/messages.h"

namespace velmora {

// ---------------------------------------------------------------- TDBMemo

VELMORA_PUBLISHED(TDBMemo) {
    using T = TDBMemo;
    PublishMemoMembers(r);
    r.Property(u"DataSource", &T::GetDataSource, &T::SetDataSource);
    r.Property(u"DataField", &T::GetDataField, &T::SetDataField);
}

VELMORA_MESSAGES(TDBMemo) { m.On(CM_EXIT, &TDBMemo::CMExit); }

TDBMemo::TDBMemo(TComponent* AOwner) : TCustomMemo(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
}

TDBMemo::~TDBMemo() {
    // The callbacks capture this, so they are cleared first; detaching the source afterwards can
    // then no longer call back into a control that is being destroyed.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink->SetDataSource(nullptr);
}

TDataSource* TDBMemo::GetDataSource() const { return FDataLink->GetDataSource(); }
void TDBMemo::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    // Asks the source to report its own destruction, so that Notification can clear the link's
    // pointer.
    if (Value) Value->FreeNotification(this);
}
const String& TDBMemo::GetDataField() const { return FDataLink->GetFieldName(); }
void TDBMemo::SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
TField* TDBMemo::GetField() const { return FDataLink->GetField(); }

void TDBMemo::LoadMemo() {
    // FLoading tells Change that the new text comes from the field and not from the user, so
    // loading does not mark the link as modified. It is reset on the exception path too, otherwise
    // later typing would go unrecorded.
    FLoading = true;
    try {
        TField* f = GetField();
        SetText(f ? f->GetAsString() : String());
    } catch (...) {
        FLoading = false;
        throw;
    }
    FLoading = false;
    SetModified(false);
}

void TDBMemo::DataChange(TObject*) { LoadMemo(); }

void TDBMemo::UpdateData(TObject*) {
    if (TField* f = GetField()) f->SetAsString(GetText());
}

void TDBMemo::Change() {
    if (!FLoading) FDataLink->Modified();
    TCustomMemo::Change();
}

// Typing into a field that cannot be edited (read-only, or a dataset that
// refuses to edit) is refused key by key.
void TDBMemo::KeyPress(Char& Key) {
    TCustomMemo::KeyPress(Key);
    if (Key == 0 || !GetField()) return;
    // Printable characters and the listed control codes first ask the link to enter edit mode, and
    // zeroing Key swallows them when it refuses. Other control codes, such as 3, pass without an
    // Edit call.
    if ((Key >= u' ' || Key == 8 || Key == 13 || Key == 22 || Key == 24) && !FDataLink->Edit()) Key = 0;
}

void TDBMemo::CMExit(TCMExit& Message) {
    // Pending text goes to the field before the inherited exit handling; an exception raised here
    // keeps that handling from running.
    FDataLink->UpdateRecord();
    VELMORA_INHERITED_MESSAGE(Message);
}

void TDBMemo::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomMemo::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == GetDataSource()) FDataLink->SetDataSource(nullptr);
}

// ---------------------------------------------------------------- TDBImage

VELMORA_PUBLISHED(TDBImage) {
    using T = TDBImage;
    r.Property(u"Align", &T::GetAlign, &T::SetAlign).Default(alNone);
    r.Property(u"Anchors", &T::GetAnchors, &T::SetAnchors).Default(TAnchors{akLeft, akTop});
    r.Property(u"Color", &T::GetColor, &T::SetColor).Type(TypeInfoColor()).Stored(&T::IsColorStored);
    r.Property(u"DataSource", &T::GetDataSource, &T::SetDataSource);
    r.Property(u"DataField", &T::GetDataField, &T::SetDataField);
    r.Property(u"Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
    r.Property(u"ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Default(false);
    r.Property(u"Stretch", &T::GetStretch, &T::SetStretch).Default(false);
    r.Property(u"TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(TTabOrder(-1));
    r.Property(u"TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
    r.Property(u"Visible", &T::GetVisible, &T::SetVisible).Default(true);
}

TDBImage::TDBImage(TComponent* AOwner)
    : TCustomControl(AOwner), FDataLink(std::make_unique<TFieldDataLink>()), FPicture(std::make_unique<TPicture>()) {
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    // Matches the published default of TabStop; the two have to change together.
    SetTabStop(true);
    SetBounds(GetLeft(), GetTop(), 105, 105);
}

TDBImage::~TDBImage() {
    FDataLink->OnDataChange = nullptr;
    FDataLink->SetDataSource(nullptr);
}

TDataSource* TDBImage::GetDataSource() const { return FDataLink->GetDataSource(); }
void TDBImage::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}
const String& TDBImage::GetDataField() const { return FDataLink->GetFieldName(); }
void TDBImage::SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
TField* TDBImage::GetField() const { return FDataLink->GetField(); }

void TDBImage::SetStretch(Boolean Value) {
    if (Value == FStretch) return;
    FStretch = Value;
    Invalidate();
}

void TDBImage::LoadPicture() {
    // Clearing first means that a missing, null or non-blob field ends with an empty picture.
    FPicture->SetGraphic(nullptr);
    TField* f = GetField();
    if (f && f->IsBlob() && !f->GetIsNull()) {
        TMemoryStream stream;
        f->SaveToStream(&stream);
        // Writing left the position behind the last byte, so the stream is rewound before it is
        // read.
        stream.SetPosition(0);
        // Only decoding is guarded: an error while reading the field itself still reaches the
        // caller.
        try {
            FPicture->LoadFromStream(&stream);
        } catch (const Exception&) {
            FPicture->SetGraphic(nullptr);
        }
    }
    Invalidate();
}

void TDBImage::DataChange(TObject*) { LoadPicture(); }

void TDBImage::Paint() {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetColor(GetColor());
    c->FillRect(GetClientRect());
    if (TGraphic* g = FPicture->GetGraphic()) {
        if (FStretch)
            c->StretchDraw(GetClientRect(), g);
        else
            c->Draw(0, 0, g);
    }
}

void TDBImage::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == GetDataSource()) FDataLink->SetDataSource(nullptr);
}

} // namespace velmora
