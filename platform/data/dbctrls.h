// The platform's own data-aware controls that the pack builds on: a memo
// and an image bound to one field through a field data link, and the button
// set of the platform navigator (kept for form files that name it).
//
// TDBMemo shows the field's text and, once typed in, writes it back when the
// record is updated (leaving the control, or the dataset posting). TDBImage
// shows a graphic field's picture; content that is no picture it can read
// shows as an empty picture, never as an error.
#pragma once

#include "platform/controls/customcontrol.h"
#include "platform/controls/memo.h"
#include "platform/data/datalink.h"
#include "platform/graphics/picture.h"

#include <memory>

namespace velmora {

class TDataSource;
class TField;

VELMORA_ENUM(TNavigateBtn, nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh,
             nbApplyUpdates, nbCancelUpdates);
using TNavButtonSet = TSet<TNavigateBtn>;

class TDBMemo : public TCustomMemo {
    VELMORA_CLASS_PUBLISHED(TDBMemo, TCustomMemo)
    VELMORA_MESSAGE_MAP(TDBMemo)
public:
    explicit TDBMemo(TComponent* AOwner);
    ~TDBMemo() override;

    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    const String& GetDataField() const;
    void SetDataField(const String& Value);
    TField* GetField() const;
    TFieldDataLink* GetDataLink() const { return FDataLink.get(); }
    // Reloads the text from the field.
    void LoadMemo();

protected:
    void Change() override;
    void KeyPress(Char& Key) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CMExit(TCMExit& Message);

private:
    void DataChange(TObject* Sender);
    void UpdateData(TObject* Sender);

    std::unique_ptr<TFieldDataLink> FDataLink;
    Boolean FLoading = false;
};

class TDBImage : public TCustomControl {
    VELMORA_CLASS_PUBLISHED(TDBImage, TCustomControl)
public:
    explicit TDBImage(TComponent* AOwner);
    ~TDBImage() override;

    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    const String& GetDataField() const;
    void SetDataField(const String& Value);
    TField* GetField() const;
    TPicture* GetPicture() const { return FPicture.get(); }
    Boolean GetStretch() const { return FStretch; }
    void SetStretch(Boolean Value);
    Boolean GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(Boolean Value) { FReadOnly = Value; }
    // Reloads the picture from the field.
    void LoadPicture();

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void DataChange(TObject* Sender);

    std::unique_ptr<TFieldDataLink> FDataLink;
    std::unique_ptr<TPicture> FPicture;
    Boolean FStretch = false;
    Boolean FReadOnly = false;
};

} // namespace velmora
