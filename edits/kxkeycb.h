// A drop-down-list combo that lets the user choose a dataset's order. Bound
// to a data source (not a field), it lists the dataset's indexes, each by the
// display label of its first field (" - Desc" behind a descending one), or,
// for datasets that sort by field names, the dataset's fields; choosing an
// entry switches the dataset to that index or field. A host grid given to
// InitComboWithGrid limits the entries to the fields the grid shows (its
// published Selected list).
#pragma once

#include "edits/kxdbcomb.h"
#include "platform/data/datalink.h"

namespace velmora {

class TkxKeyCombo;
class TDataSet;

using TkxKeyComboCloseUpEvent = std::function<void(TkxKeyCombo* Sender, Boolean Select)>;

class TkxKeyDataLink : public TDataLink {
    VELMORA_CLASS(TkxKeyDataLink, TDataLink)
public:
    explicit TkxKeyDataLink(TkxKeyCombo* ACombo) : FkxKeyCombo(ACombo) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;

private:
    TkxKeyCombo* FkxKeyCombo;
};

class TkxKeyCombo : public TkxDBCustomComboBox {
    VELMORA_CLASS_PUBLISHED(TkxKeyCombo, TkxDBCustomComboBox)
public:
    explicit TkxKeyCombo(TComponent* AOwner);
    ~TkxKeyCombo() override;

    TDataSource* GetKeySource() const;
    // Refuses, with a warning box, a data source whose dataset offers no
    // order to choose; the old binding stays then.
    void SetKeySource(TDataSource* Value);
    Boolean GetShowAllIndexes() const { return FShowAllIndexes; }
    void SetShowAllIndexes(Boolean Value);
    Boolean GetShowAllFields() const { return FShowAllFields; }
    void SetShowAllFields(Boolean Value);
    const String& GetPrimaryKeyName() const { return FPrimaryKeyName; }
    void SetPrimaryKeyName(const String& Value) { FPrimaryKeyName = Value; }
    String GetPrimaryName() const;

    virtual void DataChanged();
    virtual Boolean UseAllFields(TDataSet* DataSet);
    void LinkActive(Boolean Active);
    void InitCombo();
    void InitComboWithGrid(TControl* Grid);
    void RefreshDisplay();

    void DropDown() override;
    void CloseUp(Boolean Select) override;

    TkxKeyComboCloseUpEvent OnCloseUp;
    // The key combo's own switches 0 and 1 (it hides the edit's array):
    // 0 is True while the combo writes a field-mode dataset's
    // IndexFieldNames, 1 belongs to descendants.
    Variant Patch;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Change() override;

private:
    Boolean Visible(TDataSet* DataSet, const String& FieldName, TStrings* Selected);

    std::unique_ptr<TkxKeyDataLink> FDataLink;
    Boolean FShowAllIndexes = false;
    String FPrimaryKeyName = u"PrimaryKey";
    Boolean FRefreshing = false;
    Boolean FShowAllFields = false;
};

} // namespace velmora
