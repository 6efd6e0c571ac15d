// TDataSource joins a dataset to its data links; TDataLink is what a
// data-aware control holds to follow the dataset: it hears every change
// through its notification virtuals and sees its own slice of the dataset's
// buffer window (BufferCount records from its first record).
//
// What a link hears, for each dataset operation (TDataSource also fires its
// own events, shown in brackets):
//   Open      ActiveChanged, [OnStateChange], [OnDataChange(nil)]
//   Scroll    CheckBrowseMode, DataSetScrolled(distance the window moved),
//             [OnDataChange(nil)]; First, Last, RecNo, GotoBookmark and
//             Locate rebuild the window: DataSetChanged
//   Edit      CheckBrowseMode, EditingChanged, [OnStateChange],
//             RecordChanged(nil), [OnDataChange(nil)]
//   Field set RecordChanged(Field), [OnDataChange(Field)]
//   Insert    CheckBrowseMode, EditingChanged, [OnStateChange],
//             DataSetChanged, [OnDataChange(nil)]
//   Post      UpdateData, [OnUpdateData], CheckBrowseMode, EditingChanged,
//             [OnStateChange], DataSetChanged, [OnDataChange(nil)]
//   Cancel    CheckBrowseMode, EditingChanged, [OnStateChange],
//             DataSetChanged, [OnDataChange(nil)]
//   Delete    CheckBrowseMode, DataSetChanged, [OnDataChange(nil)]
//   Close     ActiveChanged, EditingChanged (when it was editing),
//             [OnStateChange]
//   EnableControls (outermost) DataSetChanged, or LayoutChanged after a
//             layout change
// The dataset's own Before/After events bracket these (see dataset.cpp).
#pragma once

#include "platform/classes/component.h"
#include "platform/data/dbcommon.h"

#include <functional>
#include <vector>

namespace velmora {

class TDataSet;
class TDataLink;
class TField;
class TBasicAction;
class TControl;

using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;
using TNotifyEvent = std::function<void(TObject* Sender)>;

class TDataSource : public TComponent {
    VELMORA_CLASS_PUBLISHED(TDataSource, TComponent)
public:
    explicit TDataSource(TComponent* AOwner);
    ~TDataSource() override;

    TDataSet* GetDataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    TDataSetState GetState() const { return FState; }
    // A disabled source shows its links an inactive dataset.
    Boolean GetEnabled() const { return FEnabled; }
    void SetEnabled(Boolean Value);
    // Controls may put the dataset into edit mode when the user types.
    Boolean GetAutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(Boolean Value) { FAutoEdit = Value; }
    // Puts the dataset into edit mode when AutoEdit allows and it browses.
    void Edit();
    Boolean IsLinkedTo(TDataSet* DataSet) const;
    const std::vector<TDataLink*>& GetDataLinks() const { return FDataLinks; }

    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;
    TNotifyEvent OnUpdateData;

    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    virtual void DoDataChange(TField* Field) { if (OnDataChange) OnDataChange(this, Field); }
    virtual void DoStateChange() { if (OnStateChange) OnStateChange(this); }
    virtual void DoUpdateData() { if (OnUpdateData) OnUpdateData(this); }

private:
    friend class TDataSet;
    friend class TDataLink;
    void AddDataLink(TDataLink* Link);
    void RemoveDataLink(TDataLink* Link);
    void DataEvent(TDataEvent Event, NativeInt Info);
    void NotifyLinks(TDataEvent Event, NativeInt Info);
    void NotifyState();
    void SetState(TDataSetState Value);

    TDataSet* FDataSet = nullptr;
    TDataSetState FState = dsInactive;
    Boolean FEnabled = true;
    Boolean FAutoEdit = true;
    std::vector<TDataLink*> FDataLinks;
};

class TDataLink : public TPersistent {
    VELMORA_CLASS(TDataLink, TPersistent)
public:
    TDataLink();
    ~TDataLink() override;

    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    TDataSet* GetDataSet() const;
    Boolean GetActive() const { return FActive; }
    Boolean GetEditing() const { return FEditing; }
    Boolean GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(Boolean Value);
    // The index of the dataset's current record within this link's slice.
    Integer GetActiveRecord() const;
    // Makes record Value of the slice the one fields read.
    void SetActiveRecord(Integer Value);
    Integer GetBufferCount() const { return FBufferCount; }
    // Asks the dataset to keep at least Value records in its window.
    void SetBufferCount(Integer Value);
    // Records held in this link's slice.
    Integer GetRecordCount() const;
    Boolean GetBOF() const;
    Boolean GetEOF() const;
    // Whether the link belongs to a control that shows data (the dataset
    // treats such links as displaying it).
    Boolean GetVisualControl() const { return FVisualControl; }
    void SetVisualControl(Boolean Value) { FVisualControl = Value; }
    // Puts the dataset into edit mode through the data source; answers
    // whether the link is editing afterwards.
    Boolean Edit();
    // Writes pending edits (UpdateData) once, not re-entered.
    void UpdateRecord();
    Integer MoveBy(Integer Distance);
    virtual Boolean ExecuteAction(TBasicAction* Action);
    virtual Boolean UpdateAction(TBasicAction* Action);

protected:
    // ---- what the link hears
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(Integer /*Distance*/) { DataSetChanged(); }
    virtual void EditingChanged() {}
    // Offered the field that should get the focus; set it to null when
    // the link's control took it.
    virtual void FocusControl(TField** /*Field*/) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* /*Field*/) {}
    virtual void UpdateData() {}
    virtual Boolean GetActiveRecordValid() const { return true; }

    virtual void DataEvent(TDataEvent Event, NativeInt Info);
    Integer GetFirstRecord() const { return FFirstRecord; }

private:
    friend class TDataSource;
    friend class TDataSet;
    void UpdateState();
    void SetActive(Boolean Value);
    void SetEditing(Boolean Value);
    // Keeps the dataset's current record inside the slice; answers how far
    // the slice moved over the records beyond the window shift Shift.
    Integer UpdateRange(Integer Shift);

    TDataSource* FDataSource = nullptr;
    Integer FFirstRecord = 0;
    Integer FBufferCount = 1;
    Boolean FActive = false;
    Boolean FEditing = false;
    Boolean FReadOnly = false;
    Boolean FUpdating = false;
    Boolean FVisualControl = false;
};

// A link bound to one field of the dataset, for controls that edit a
// single value.
class TFieldDataLink : public TDataLink {
    VELMORA_CLASS(TFieldDataLink, TDataLink)
public:
    TFieldDataLink() = default;

    const String& GetFieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    TField* GetField() const { return FField; }
    TComponent* GetControl() const { return FControl; }
    void SetControl(TComponent* Value) { FControl = Value; }
    // The link edits and its field can be modified.
    Boolean GetEditing() const { return FEditing; }
    Boolean GetCanModify() const;
    Boolean GetModified() const { return FModified; }
    // The control's text changed since the field was last read.
    void Modified() { FModified = true; }
    // Throws away the control's changes: the control shows the field again.
    void Reset();
    Boolean Edit();

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField** Field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetField(TField* Value);
    void SetFieldEditing(Boolean Value);

    String FFieldName;
    TField* FField = nullptr;
    TComponent* FControl = nullptr;
    Boolean FEditing = false;
    Boolean FModified = false;
};

// The link a detail dataset holds to its master: it hears the master's moves
// and tells the detail to follow.
class TMasterDataLink : public TDataLink {
    VELMORA_CLASS(TMasterDataLink, TDataLink)
public:
    explicit TMasterDataLink(TDataSet* ADataSet);
    TDataSet* GetDetailDataSet() const { return FDetail; }
    const String& GetFieldNames() const { return FFieldNames; }
    void SetFieldNames(const String& Value);
    // The master's fields named by FieldNames (empty while inactive).
    const std::vector<TField*>& GetFields() const { return FFields; }

    TNotifyEvent OnMasterChange;
    TNotifyEvent OnMasterDisable;

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;

private:
    void ResolveFields();
    TDataSet* FDetail;
    String FFieldNames;
    std::vector<TField*> FFields;
};

// How a field's control gets the focus: the controls layer installs a
// handler that focuses a windowed control and answers whether it did.
using TFocusControlHandler = std::function<Boolean(TComponent* Control)>;
void SetFocusControlHandler(TFocusControlHandler Handler);

// The right-to-left alignment rule of data-aware controls: a control mirrors
// its alignment when the locale reads right to left and its BiDiMode is
// bdRightToLeft, unless it shows a numeric field (AField, null for none):
// numbers keep their alignment in either reading order.
bool DBUseRightToLeftAlignment(TControl* AControl, TField* AField);

} // namespace velmora
