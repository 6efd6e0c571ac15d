// The data inspector: a grid whose rows are the visible items of a tree of
// captioned items and whose data columns are records of the bound dataset
// (one column: a property inspector of the current record; several: that
// many records side by side, the horizontal bar moving through them).
//
// An item shows a field of the record, through its own data source or the
// inspector's, or holds a text value of its own (EditText). Items form a
// tree: every item owns a collection of children; rows list the visible
// items in pre-order, descending only into expanded ones. A whole tree can
// be saved to and loaded from a component stream; only what an item's
// Assign copies travels (captions, texts, fields, structure, pick lists).
//
// Painting is composed off screen in the inspector's paint bitmap and copied
// to the window once per frame. The current cell edits in the item's custom
// control, a shared combo box, a lookup combo, a shared date-time picker, a
// painted check box or the in-place editor (TkxDataInspectorEdit) with its
// picture and regular-expression checks; a thread-local keyboard hook
// carries navigation keys out of embedded controls to the inspector.
#pragma once

#include "edits/kxdbcomb.h"
#include "edits/kxdotdot.h"
#include "foundation/kxtypes.h"
#include "platform/classes/collection.h"
#include "platform/controls/combobox.h"
#include "platform/controls/grids.h"
#include "platform/controls/hintwindow.h"
#include "platform/controls/stylehooks.h"
#include "platform/data/datalink.h"
#include "platform/rtl/variant.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TBitmap;
class TDataSource;
class TField;
class TFont;
class TImageList;
class TStream;
class TStrings;
class TTimer;
class TkxDBComboBox;
class TControlCanvas;
class TkxDBCustomDateTimePicker;
class TkxDBPicture;
class TkxRegexMask;
class TkxGridPaintOptions;

class TkxDataInspector;
class TkxInspectorItem;
class TkxInspectorCollection;
class TkxInspectorHintWindow;

VELMORA_ENUM(TkxInspectorItemOption, iioAutoDateTimePicker, iioAutoLookupCombo);
using TkxInspectorItemOptions = TSet<TkxInspectorItemOption>;

VELMORA_ENUM(TkxDataInspectorOption, ovColumnResize, ovRowResize, ovTabExits, ovEnterToTab, ovHighlightActiveRow,
             ovHideVertDataLines, ovCenterCaptionVert, ovTabToVisibleOnly, ovShowTreeLines, ovShowCaptionHints,
             ovShowCellHints, ovFillNonCellArea, ovActiveRecord3DLines, ovAllowInsert, ovHideCaptionColumn,
             ovHideVertFixedLines, ovUseOwnBackgroundColors, ovHorzCenterCheckboxes);
using TkxDataInspectorOptions = TSet<TkxDataInspectorOption>;

VELMORA_ENUM(TkxDataInspectorLineStyle, ovNoLines, ovDottedLine, ovLight3DLine, ovDark3DLine, ovButtonLine);
VELMORA_ENUM(TkxInspectorTabSetFocusStyle, itsPreserveActiveItem, itsResetActiveItem);

// ---- events

using TkxInspectorItemChanged =
    std::function<void(TkxDataInspector* Sender, TkxInspectorItem* Item, const String& NewValue)>;
using TkxInspectorItemNotifyEvent = std::function<void(TkxDataInspector* Sender, TkxInspectorItem* Item)>;
using TkxInspectorOnCanShowEvent =
    std::function<void(TkxDataInspector* Sender, TkxInspectorItem* Item, Boolean& canShow)>;
using TkxInspectorCalcCustomEditEvent = std::function<void(TkxDataInspector* Sender, TkxInspectorItem* Item,
                                                           TWinControl* CustomEdit, Boolean& AllowCustomEdit)>;
using TkxCreateInspectorHintWindowEvent =
    std::function<void(TObject* Sender, TkxInspectorHintWindow* HintWindow, TField* AField, TRect R,
                       Boolean& WordWrap, Integer& MaxWidth, Integer& MaxHeight, Boolean& DoDefault)>;
using TkxInspectorDrawDataCellEvent = std::function<void(TkxDataInspector* Sender, TkxInspectorItem* ObjItem,
                                                         Boolean ASelected, TRect ACellRect, Boolean& DefaultDrawing)>;
using TkxInspectorDrawICellEvent =
    std::function<void(TkxDataInspector* Sender, Integer ACol, TRect ACellRect, Boolean& DefaultDrawing)>;
using TkxInspectorDrawCaptionEvent =
    std::function<void(TkxDataInspector* Sender, TkxInspectorItem* ObjItem, Boolean ASelected, TRect ACellRect,
                       TRect ACaptionRect, Boolean& DefaultTextDrawing)>;
using TkxInspectorNotifyEvent = std::function<void(TkxDataInspector* Sender)>;
using TkxInspectorBeforeSelectCellEvent =
    std::function<void(TkxDataInspector* Sender, TkxInspectorItem* ObjItem, Boolean& CanSelect)>;
using TkxInspectorAfterSelectCellEvent = std::function<void(TkxDataInspector* Sender, TkxInspectorItem* ObjItem)>;
using TkxInspectorCanExpandEvent =
    std::function<void(TkxDataInspector* Sender, TkxInspectorItem* ObjItem, Boolean& CanExpand)>;
using TkxInspectorCanCollapseEvent = TkxInspectorCanExpandEvent;
using TkxInspectorExpandedEvent = TkxInspectorAfterSelectCellEvent;
using TkxInspectorCollapsedEvent = TkxInspectorAfterSelectCellEvent;
using TkxInspectorPaintTextEvent =
    std::function<void(TkxDataInspector* Sender, TkxInspectorItem* Item, String& PaintText)>;
using TkxInspectorCreateDTPEvent =
    std::function<void(TkxDataInspector* Sender, TkxDBCustomDateTimePicker* ADateTimePicker)>;
using TkxInspectorCreateComboEvent = std::function<void(TkxDataInspector* Sender, TkxDBComboBox* Combo)>;
using TkxInspectorValidationError =
    std::function<void(TkxDataInspector* Sender, TkxInspectorItem* Item, String& Msg, Boolean& DoDefault)>;
// IterateItems' callback: Continue False stops the walk.
using TkxInspectorIterateProc = std::function<void(TkxInspectorItem* Item, Pointer UserData, Boolean& Continue)>;

// ---- items

// The drop-down values of an item, its TAB map of shown to stored texts,
// and its check-box values (line 0 checked, line 1 unchecked).
class TkxInspectorPickList : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxInspectorPickList, TPersistent)
public:
    TkxInspectorPickList();
    ~TkxInspectorPickList() override;

    TStrings* GetItems() const { return FItems.get(); }
    void SetItems(TStrings* Value);
    Boolean GetMapList() const { return FMapList; }
    void SetMapList(Boolean Value) { FMapList = Value; }
    TComboBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value) { FStyle = Value; }
    Boolean GetShowMatchText() const { return FShowMatchText; }
    void SetShowMatchText(Boolean Value) { FShowMatchText = Value; }
    Boolean GetAllowClearKey() const { return FAllowClearKey; }
    void SetAllowClearKey(Boolean Value) { FAllowClearKey = Value; }
    TkxComboButtonStyle GetButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TkxComboButtonStyle Value) { FButtonStyle = Value; }
    Boolean GetDisplayAsCheckbox() const { return FDisplayAsCheckbox; }
    void SetDisplayAsCheckbox(Boolean Value) { FDisplayAsCheckbox = Value; }
    TBitmap* GetButtonGlyph() const { return FButtonGlyph.get(); }
    void SetButtonGlyph(TBitmap* Value);
    Integer GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(Integer Value) { FButtonWidth = Value; }

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    std::unique_ptr<TStrings> FItems;
    Boolean FMapList = false;
    TComboBoxStyle FStyle = csDropDown;
    Boolean FShowMatchText = true;
    Boolean FAllowClearKey = false;
    TkxComboButtonStyle FButtonStyle = cbsDownArrow;
    Boolean FDisplayAsCheckbox = false;
    std::unique_ptr<TBitmap> FButtonGlyph;
    Integer FButtonWidth = 0;
};

// An item's own field link; it keeps an item bound to a second data source
// in step with the inspector.
class TkxInspectorFieldDataLink : public TFieldDataLink {
    VELMORA_CLASS(TkxInspectorFieldDataLink, TFieldDataLink)
public:
    TkxInspectorItem* InspectorItem = nullptr;

protected:
    void DataSetChanged() override;
};

class TkxInspectorItem : public TCollectionItem {
    VELMORA_CLASS_PUBLISHED(TkxInspectorItem, TCollectionItem)
public:
    explicit TkxInspectorItem(TCollection* Collection);
    ~TkxInspectorItem() override;

    // From another item: texts, height, read-only, custom control, field,
    // resizeable, visible, tags, expanded, children (when the source has
    // any) and the pick list; nothing else.
    void Assign(TPersistent* Source) override;
    String GetDisplayName() const override;
    String GetNamePath() const override;

    // ---- tree
    TkxInspectorItem* GetFirstChild(Boolean VisibleItemsOnly, Boolean ExpandedOnly) const;
    TkxInspectorItem* GetLastChild(Boolean VisibleItemsOnly, Boolean ExpandedOnly) const;
    TkxInspectorItem* GetNextSibling(Boolean VisibleItemsOnly) const;
    TkxInspectorItem* GetPriorSibling(Boolean VisibleItemsOnly) const;
    // Pre-order successor.
    TkxInspectorItem* GetNext(Boolean VisibleItemsOnly, Boolean ExpandedOnly) const;
    // Pre-order predecessor: the deepest last descendant of the previous
    // sibling (or the sibling), else the parent; the exact inverse of GetNext.
    TkxInspectorItem* GetPrior(Boolean VisibleItemsOnly, Boolean ExpandedOnly) const;
    virtual Boolean HaveItems() const;
    Boolean HaveVisibleItem() const;
    Integer GetLevel() const;

    // ---- values
    // The shown text of a stored value: itself without MapList; with it the
    // display part of the first line whose stored part is Value (case
    // sensitive), empty when none.
    virtual String GetMappedPaintText(const String& Value);
    String GetDisplayText();
    void SetDisplayText(const String& S);
    virtual void DoItemTextChanged();
    Boolean GetChecked();
    void SetChecked(Boolean Value);
    Boolean UseDefaultComboBox() const;

    // ---- published
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    String GetDataField() const;
    void SetDataField(const String& Value);
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value);
    Integer GetCellHeight() const { return FCellHeight; }
    void SetCellHeight(Integer Value);
    const String& GetEditText() const { return FEditText; }
    void SetEditText(const String& Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    Boolean GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(Boolean Value) { FReadOnly = Value; }
    TWinControl* GetCustomControl() const { return FCustomControl; }
    void SetCustomControl(TWinControl* Value);
    Boolean GetCustomControlAlwaysPaints() const { return FCustomControlAlwaysPaints; }
    void SetCustomControlAlwaysPaints(Boolean Value) { FCustomControlAlwaysPaints = Value; }
    Boolean GetCustomControlHighlight() const { return FCustomControlHighlight; }
    void SetCustomControlHighlight(Boolean Value) { FCustomControlHighlight = Value; }
    Boolean GetExpanded() const { return FExpanded; }
    void SetExpanded(Boolean Value);
    TkxInspectorPickList* GetPickList() const { return FPickList.get(); }
    void SetPickList(TkxInspectorPickList* Value);
    TkxDBPicture* GetPicture() const { return FPicture.get(); }
    void SetPicture(TkxDBPicture* Value);
    TkxRegexMask* GetRegexMask() const { return FRegexMask.get(); }
    void SetRegexMask(TkxRegexMask* Value);
    Boolean GetResizeable() const { return FResizeable; }
    void SetResizeable(Boolean Value) { FResizeable = Value; }
    TkxInspectorCollection* GetItems() const { return FItems.get(); }
    void SetItems(TkxInspectorCollection* Value);
    Boolean GetVisible() const { return FVisible; }
    void SetVisible(Boolean Value);
    Integer GetTag() const { return FTag; }
    void SetTag(Integer Value) { FTag = Value; }
    const String& GetTagString() const { return FTagString; }
    void SetTagString(const String& Value) { FTagString = Value; }
    Boolean GetTabStop() const { return FTabStop; }
    void SetTabStop(Boolean Value) { FTabStop = Value; }
    TkxInspectorItemOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxInspectorItemOptions Value) { FOptions = Value; }
    Boolean GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(Boolean Value) { FWordWrap = Value; }
    Boolean GetDisableDefaultEditor() const { return FDisableDefaultEditor; }
    void SetDisableDefaultEditor(Boolean Value) { FDisableDefaultEditor = Value; }
    Boolean GetEnabled() const { return FEnabled; }
    void SetEnabled(Boolean Value) { FEnabled = Value; }

    TkxInspectorItemChanged OnItemChanged;
    TkxInspectorItemNotifyEvent OnEditButtonClick;
    TkxInspectorOnCanShowEvent OnCanShowCustomControl;

    // ---- public
    // The field named DataField in the effective data source's dataset.
    TField* GetField() const;
    // The component that owns the item's collection (the inspector).
    TComponent* GetControl() const;
    // The inspector owning the tree, or nil.
    TkxDataInspector* GetInspector() const;
    TkxInspectorItem* ParentItem = nullptr;
    // Set while a data cell of the item paints: the cell is in the current
    // column.
    Boolean ActiveRecord = false;
    // The centre of the expand button, stored while the caption paints.
    TPoint ButtonPoint{0, 0};
    // The item's own link when it has a data source, else the inspector's
    // record link (nil outside an inspector).
    TDataLink* GetEffectiveDataLink() const;
    TDataSource* GetEffectiveDataSource() const;
    TkxInspectorFieldDataLink* GetFieldDataLink() const { return FDataLink.get(); }

protected:
    // The item leaves its collection here, before the destructor runs:
    // the inspector it belonged to is noted first.
    void BeforeDestruction() override;

private:
    TkxDataInspector* FLeavingInspector = nullptr;
    friend class TkxInspectorCollection;
    friend class TkxDataInspector;
    TkxInspectorCollection* OwnCollection() const;

    String FDataField;
    String FCaption;
    Integer FCellHeight = 0;
    String FEditText;
    TAlignment FAlignment = taLeftJustify;
    Boolean FReadOnly = false;
    TWinControl* FCustomControl = nullptr;
    Boolean FCustomControlAlwaysPaints = true;
    Boolean FCustomControlHighlight = false;
    Boolean FExpanded = false;
    std::unique_ptr<TkxInspectorPickList> FPickList;
    std::unique_ptr<TkxDBPicture> FPicture;
    std::unique_ptr<TkxRegexMask> FRegexMask;
    Boolean FResizeable = false;
    std::unique_ptr<TkxInspectorCollection> FItems;
    Boolean FVisible = true;
    Integer FTag = 0;
    String FTagString;
    Boolean FTabStop = true;
    TkxInspectorItemOptions FOptions{iioAutoDateTimePicker};
    Boolean FWordWrap = false;
    Boolean FDisableDefaultEditor = false;
    Boolean FEnabled = true;
    std::unique_ptr<TkxInspectorFieldDataLink> FDataLink;
};

// The top-level items of an inspector, and the children of every item.
// Changes of an item do not notify the collection's owner: the item setters
// refresh the inspector themselves.
class TkxInspectorCollection : public TCollection {
    VELMORA_CLASS_PUBLISHED(TkxInspectorCollection, TCollection)
public:
    explicit TkxInspectorCollection(TComponent* AControl, TkxInspectorItem* AParentItem = nullptr);

    TkxInspectorItem* Add() { return static_cast<TkxInspectorItem*>(TCollection::Add()); }
    TkxInspectorItem* Insert(Integer Index) { return static_cast<TkxInspectorItem*>(TCollection::Insert(Index)); }
    TkxInspectorItem* GetItems(Integer Index) const { return static_cast<TkxInspectorItem*>(TCollection::GetItems(Index)); }
    void SetItems(Integer Index, TkxInspectorItem* Value) { TCollection::SetItems(Index, Value); }
    TkxInspectorItem* operator[](Integer Index) const { return GetItems(Index); }

    TPersistent* GetOwner() const override;

    // The whole tree of the inspector (whichever collection of it this is)
    // as a component stream, and back. EInvalidCast on a tree that no
    // inspector owns.
    void SaveToStream(TStream* Stream);
    void LoadFromStream(TStream* Stream);
    void SaveToFile(const String& FileName);
    void LoadFromFile(const String& FileName);

    TkxInspectorItem* ParentItem = nullptr;
    TComponent* Control = nullptr;

protected:
    void Update(TCollectionItem* Item) override;
};

// Carries an item tree through component streaming.
class TkxCollectionStreamComponent : public TComponent {
    VELMORA_CLASS_PUBLISHED(TkxCollectionStreamComponent, TComponent)
public:
    explicit TkxCollectionStreamComponent(TComponent* AOwner);
    ~TkxCollectionStreamComponent() override;

    TkxInspectorCollection* GetItems() const { return FItems.get(); }
    void SetItems(TkxInspectorCollection* Value);

private:
    std::unique_ptr<TkxInspectorCollection> FItems;
};

// ---- the inspector's sub-objects

class TkxInspectorIndicatorRow : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxInspectorIndicatorRow, TPersistent)
public:
    explicit TkxInspectorIndicatorRow(TkxDataInspector* AOwner) : FInspector(AOwner) {}
    void Assign(TPersistent* Source) override;

    TAlignment GetTextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TAlignment Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    Boolean GetEnabled() const { return FEnabled; }
    void SetEnabled(Boolean Value);
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value);
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value);

private:
    void InvalidateCaptionCell();
    TkxDataInspector* FInspector;
    TAlignment FTextAlignment = taLeftJustify;
    TColor FColor = clBtnFace;
    Boolean FEnabled = false;
    String FCaption;
    Integer FHeight = 0;
};

class TkxInspectorButtonOptions : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxInspectorButtonOptions, TPersistent)
public:
    explicit TkxInspectorButtonOptions(TkxDataInspector* AOwner);
    ~TkxInspectorButtonOptions() override;
    void Assign(TPersistent* Source) override;

    TBitmap* GetExpandGlyph() const { return FExpandGlyph.get(); }
    void SetExpandGlyph(TBitmap* Value);
    TBitmap* GetCollapseGlyph() const { return FCollapseGlyph.get(); }
    void SetCollapseGlyph(TBitmap* Value);
    Boolean GetTransparentGlyphs() const { return FTransparentGlyphs; }
    void SetTransparentGlyphs(Boolean Value) { FTransparentGlyphs = Value; }

private:
    TkxDataInspector* FInspector;
    std::unique_ptr<TBitmap> FExpandGlyph;
    std::unique_ptr<TBitmap> FCollapseGlyph;
    Boolean FTransparentGlyphs = false;
};

// The inspector's link to its records: its buffer count is DataColumns.
class TkxDataInspectorDataLink : public TDataLink {
    VELMORA_CLASS(TkxDataInspectorDataLink, TDataLink)
public:
    explicit TkxDataInspectorDataLink(TkxDataInspector* AInspector);

    Boolean isFieldModified() const { return FModified; }
    Boolean FInUpdateData = false;
    Boolean FModified = false;

    // Public so that an item's own link can route to them.
    void DataSetChanged() override;
    void UpdateData() override;

protected:
    void ActiveChanged() override;
    void DataSetScrolled(Integer Distance) override;
    void RecordChanged(TField* Field) override;
    void LayoutChanged() override;
    void EditingChanged() override;
    void FocusControl(TField** Field) override;

public:
    void Modified() { FModified = true; }
    void Reset();

private:
    TkxDataInspector* FObjectView;
};

class TkxInspectorHintWindow : public THintWindow {
    VELMORA_CLASS(TkxInspectorHintWindow, THintWindow)
public:
    explicit TkxInspectorHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

    TField* Field = nullptr;
    Boolean WordWrap = false;
    TAlignment Alignment = taLeftJustify;
    Boolean CenterVertically = false;

protected:
    void Paint() override;
};

// The inspector's frame under a custom style: border and scroll bars (the
// bars only while the inspector is visible); the inspector paints its own
// background.
class TkxInspectorStyleHook : public TScrollingStyleHook {
    VELMORA_CLASS(TkxInspectorStyleHook, TScrollingStyleHook)
public:
    explicit TkxInspectorStyleHook(TComponent* AControl);
    void PaintNC(TCanvas* Canvas) override;
    void PaintBackground(TCanvas* Canvas) override;
};

// ---- the inspector

class TkxDataInspector : public TCustomGrid {
    VELMORA_CLASS_PUBLISHED(TkxDataInspector, TCustomGrid)
    VELMORA_MESSAGE_MAP(TkxDataInspector)
public:
    explicit TkxDataInspector(TComponent* AOwner);
    ~TkxDataInspector() override;

    // ---- items and rows
    TkxInspectorItem* GetActiveItem();
    void SetActiveItem(TkxInspectorItem* Item);
    virtual Integer GetRowByItem(TkxInspectorItem* Item);
    // Optimize has no effect.
    virtual TkxInspectorItem* GetItemByRow(Integer ARow, Boolean Optimize = false);
    TkxInspectorItem* GetItemByCaption(const String& S);
    TkxInspectorItem* GetItemByTagString(const String& S);
    TkxInspectorItem* GetItemByFieldName(const String& S);
    TkxInspectorItem* MouseToItem(Integer X, Integer Y);
    void MouseToCell(Integer X, Integer Y, Integer& ARow, Integer& ACol);
    TRect LevelRect(TkxInspectorItem* Item);
    void IterateItems(const TkxInspectorIterateProc& Callback, Boolean ExpandedOnly, Pointer UserData);
    // The rows needed: the indicator row and the listed items.
    Integer GetActiveRows();
    // The grid row of item row N.
    Integer DataRow(Integer N) const;
    void InvalidateRow(Integer ARow);
    void InvalidateRowCol(Integer ARow, Integer ACol);
    void ApplySettings();
    virtual void RefreshItem(TkxInspectorItem* Item);
    void BeginUpdate();
    void EndUpdate(Boolean Repaint);
    // Recount the rows at the next paint.
    void MarkRowsChanged() { FRowsChanged = true; }

    // ---- editors
    // The current editor's value into the item, then the record written back.
    void FlushContents();
    // Line 0 of the pick list unless the value is line 0, then line 1.
    void ToggleCheckbox(TkxInspectorItem* Item);
    // The custom editor, else the in-place editor where the row edits in it.
    TWinControl* GetActiveEdit();
    TkxDBCustomDateTimePicker* GetDateTimePicker();
    TWinControl* GetCurrentCustomEdit() const { return FCurrentCustomEdit; }
    TkxDBComboBox* GetDefaultCombo() const { return FDefaultCombo; }
    // Chooses, places and prepares the current cell's custom editor.
    void UpdateCustomEdit();
    Boolean IsDefaultLookupCombo(TkxInspectorItem* Item) const;
    Boolean IsDefaultDateTimePicker(TkxInspectorItem* Item) const;
    // After scrolling: the custom editor follows its cell or hides.
    void UpdateCurrentEditPosition();
    Boolean IsActiveControl();
    Boolean GetCustomControlKeyMode() const { return FCustomControlKeyMode; }
    void SetCustomControlKeyMode(Boolean Value) { FCustomControlKeyMode = Value; }
    // The time of the last press on a cell: the default combo makes a
    // double click of it and its own next press.
    DWORD GetComboClickTime() const;
    // The in-place editor over the current cell, when it shows.
    void RefreshInplaceEditor();

    virtual TCanvas* GetCanvas();
    TkxDataInspectorDataLink* GetRecordDataLink() const { return FDataLink.get(); }
    std::vector<Variant> Patch;
    Boolean ChildDataChanged() const { return FChildDataChanged; }

    // ---- published
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    TkxInspectorCollection* GetItems() const { return FItems.get(); }
    void SetItems(TkxInspectorCollection* Value);
    Integer GetDataColumns() const { return FDataColumns; }
    void SetDataColumns(Integer Value);
    Integer GetCaptionWidth() const { return FCaptionWidth; }
    void SetCaptionWidth(Integer Value);
    Integer GetCaptionIndent() const { return FCaptionIndent; }
    void SetCaptionIndent(Integer Value);
    TColor GetCaptionColor() const { return GetFixedColor(); }
    void SetCaptionColor(TColor Value);
    TFont* GetCaptionFont() const { return FCaptionFont.get(); }
    void SetCaptionFont(TFont* Value);
    Integer GetDefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(Integer Value);
    TkxDataInspectorOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxDataInspectorOptions Value);
    TkxGridPaintOptions* GetPaintOptions() const { return FPaintOptions.get(); }
    void SetPaintOptions(TkxGridPaintOptions* Value);
    TkxDataInspectorLineStyle GetLineStyleCaption() const { return FLineStyleCaption; }
    void SetLineStyleCaption(TkxDataInspectorLineStyle Value);
    TkxDataInspectorLineStyle GetLineStyleData() const { return FLineStyleData; }
    void SetLineStyleData(TkxDataInspectorLineStyle Value);
    TColor GetDottedLineColor() const { return FDottedLineColor; }
    void SetDottedLineColor(TColor Value);
    TColor GetTreeLineColor() const { return FTreeLineColor; }
    void SetTreeLineColor(TColor Value) { FTreeLineColor = Value; }
    TkxInspectorButtonOptions* GetButtonOptions() const { return FButtonOptions.get(); }
    void SetButtonOptions(TkxInspectorButtonOptions* Value);
    TkxInspectorIndicatorRow* GetIndicatorRow() const { return FIndicatorRow.get(); }
    void SetIndicatorRow(TkxInspectorIndicatorRow* Value);
    Boolean GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(Boolean Value) { FReadOnly = Value; }
    Boolean GetPictureMaskFromDataSet() const { return FPictureMaskFromDataSet; }
    void SetPictureMaskFromDataSet(Boolean Value) { FPictureMaskFromDataSet = Value; }
    TkxInspectorTabSetFocusStyle GetSetFocusTabStyle() const { return FSetFocusTabStyle; }
    void SetSetFocusTabStyle(TkxInspectorTabSetFocusStyle Value) { FSetFocusTabStyle = Value; }
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    Boolean GetDisableThemes() const { return FDisableThemes; }
    void SetDisableThemes(Boolean Value);
    Integer GetFixedDataRows() const { return FFixedDataRows; }
    void SetFixedDataRows(Integer Value);

    TkxInspectorCalcCustomEditEvent OnCalcCustomEdit;
    TkxCreateInspectorHintWindowEvent OnCreateHintWindow;
    TkxInspectorDrawDataCellEvent OnDrawDataCell;
    TkxInspectorDrawICellEvent OnDrawIndicatorCell;
    TkxInspectorDrawCaptionEvent OnDrawCaptionCell;
    TkxInspectorNotifyEvent OnBeforePaint;
    TkxInspectorBeforeSelectCellEvent OnBeforeSelectCell;
    TkxInspectorAfterSelectCellEvent OnAfterSelectCell;
    TkxInspectorCanExpandEvent OnCanExpand;
    TkxInspectorCanCollapseEvent OnCanCollapse;
    TkxInspectorExpandedEvent OnExpanded;
    TkxInspectorCollapsedEvent OnCollapsed;
    TkxInspectorItemChanged OnItemChanged;
    TkxInspectorPaintTextEvent OnCalcDataPaintText;
    TkxInspectorCreateDTPEvent OnCreateDateTimePicker;
    TkxInspectorCreateComboEvent OnCreateDefaultCombo;
    TkxInspectorValidationError OnValidationErrorUsingMask;

    // ---- virtual slots
    virtual void CurrentCustomEditSetfocus();
    virtual void DoCalcCustomEdit(TkxInspectorItem* Item, TWinControl* CustomEdit, Boolean& AllowCustomEdit);
    virtual Boolean RecordCountIsValid();
    virtual void UpdateScrollBar();
    virtual void Scroll(Integer Distance);
    virtual TkxInspectorHintWindow* CreateHintWindow(TField* AField);
    virtual void HintMouseMove(TShiftState Shift, Integer X, Integer Y);
    virtual void DisplayIndicatorCell(Integer ACol, const TRect& ARect);
    virtual void DoCreateHintWindow(TkxInspectorHintWindow* HintWindow, TField* AField, const TRect& R,
                                    Boolean& WordWrap, Integer& MaxWidth, Integer& MaxHeight, Boolean& DoDefault);
    virtual void FreeHintWindow();
    virtual void FirstTimePaint() {}
    virtual void SetDesigner(TWinControl* Control);
    virtual void CreateDateTimePicker();
    virtual void CreateDefaultCombo();
    virtual void DoCreateDateTimePicker(TkxDBCustomDateTimePicker* Picker);
    virtual void DoCreateDefaultCombo(TkxDBComboBox* Combo);
    virtual void LinkActive(Boolean Value);
    virtual void DoFieldChanged(TField* /*Field*/) {}
    virtual void DoItemChanged(TkxInspectorItem* Item, const String& NewValue);
    virtual void UpdateDataColumnWidth();
    virtual Boolean AcquireFocus();
    virtual void SetFocusCell(Integer ACol, Integer ARow);
    virtual void DataChanged();
    virtual void UpdateActive();
    virtual Boolean UseDefaultEditor(Integer ARow);
    virtual Boolean UseCheckbox(Integer ARow);
    virtual TPoint ButtonPt(const TRect& ARect, TkxInspectorItem* Item);
    virtual TRect CheckboxRect(const TRect& ARect, TkxInspectorItem* Item);
    virtual void DoDrawDataCell(TkxInspectorItem* Item, Boolean ASelected, Boolean& DefaultDrawing,
                                const TRect& ACellRect);
    virtual void InitCustomEdit(TkxInspectorItem* Item, TWinControl* Control);
    virtual void DoDrawCaptionCell(TkxInspectorItem* Item, Boolean ASelected, Boolean& DefaultTextDrawing,
                                   const TRect& ACaptionRect, const TRect& ACellRect);
    virtual void DoCollapse(TkxInspectorItem* Item);
    virtual void DoExpand(TkxInspectorItem* Item);
    virtual void PaintLines(TkxInspectorItem* Item);
    virtual void DoCalcDataPaintText(TkxInspectorItem* Item, String& Text);
    virtual void ValidationErrorUsingMask(TkxInspectorItem* Item, String& Msg, Boolean& DoDefault);
    virtual void FillWithFixedBitmap(const TRect& ARect, Integer ARow);
    virtual void FillWithAlternatingRowBitmap(const TRect& ARect);
    virtual void WriteTextLines(TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer DY, const String& Text,
                                TAlignment Alignment, TkxWriteTextOptions Options);
    virtual void WriteTitleLines(TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer DY, const String& Text,
                                 TAlignment Alignment, TkxWriteTextOptions Options);
    virtual void DoOnCanShowCustomControl(TkxInspectorItem* Item, Boolean& CanShow);

    // ---- the grid's operations the inspector refines
    void Notification(TComponent* AComponent, TOperation Operation) override;
    Boolean ExecuteAction(TBasicAction* Action) override;
    Boolean UpdateAction(TBasicAction* Action) override;
    bool CanEditModify() override;
    void RecordChanged(TField* Field);
    void FieldChanged(TField* Field);
    // Writes the editor's value back (the editors do the work).
    void UpdateData();

protected:
    void Loaded() override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    void CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                         Integer& SizingOfs, TGridDrawInfo& FixedInfo) override;
    TInplaceEdit* CreateEditor() override;
    bool CanEditShow() override;
    void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;
    bool SelectCell(Integer ACol, Integer ARow) override;
    String GetEditText(Integer ACol, Integer ARow) override;
    void SetEditText(Integer ACol, Integer ARow, const String& Value) override;
    String GetEditMask(Integer ACol, Integer ARow) override;
    Integer GetEditLimit() override;
    bool CanEditAcceptKey(Char Key) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void TopLeftChanged() override;
    void RowHeightsChanged() override;
    void Click() override;
    void DblClick() override;
    void DoExit() override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

    void WMVScroll(TWMScroll& Message);
    void WMHScroll(TWMScroll& Message);
    void WMSize(TWMSize& Message);
    void WMSetFocus(TMessage& Message);
    void WMKillFocus(TWMKillFocus& Message);
    void WMSetCursor(TWMSetCursor& Message);
    void WMEraseBkgnd(TMessage& Message);
    void WMChar(TMessage& Message);
    void WMPaint(TMessage& Message);
    void WMLButtonDown(TMessage& Message);
    void CMEnter(TMessage& Message);
    void CMExit(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void CMGetDataLink(TMessage& Message);

    // ---- painting
    void InheritedPaint();
    void ChangeOrientation(Boolean RightToLeft);
    // Focused and not painted as a copy.
    Boolean EffectivelyFocused();
    Boolean PaintedAsCopy() const;
    void PaintCustomControl(TkxInspectorItem* Item, const TRect& ARect);
    void PaintCheckbox(TkxInspectorItem* Item, Integer ACol, Integer ARow, const TRect& ARect);
    void PaintExpandButton(TkxInspectorItem* Item, const TRect& ARect);
    void PaintRowLines();
    void PaintVerticalSeparators();
    void PaintIndicatorLines();
    void PaintHighlightFrame();
    void PaintActiveRecordLines();
    void EndPainting();
    Boolean ParentIsGrid() const;

    // ---- editors and input
    // The grid cell's rectangle for a custom editor: 1 pixel in at both
    // sides, the row height less 1.
    TRect CustomEditRect(Integer ACol, Integer ARow);
    void HideCustomEdit(Boolean FocusInspector);
    void ShowCustomEdit();
    // The custom editor's value (or a modified in-place editor's text) into
    // Item; False when an unbound masked text may not leave (after a beep).
    Boolean TakeEditorValue(TkxInspectorItem* Item);
    Boolean InplaceTextMayExit();
    void SendKeyToParentGrid(Word Key, TShiftState Shift, Boolean Post);
    Boolean InValidColSizingArea(Integer X);

private:
    friend class TkxInspectorItem;
    friend class TkxDataInspectorEdit;
    friend class TkxInspectorComboBox;
    friend LRESULT kxInspectorHookKeyProc(Integer Code, WPARAM WParam, LPARAM LParam);
    friend class TkxInspectorCollection;
    friend class TkxInspectorFieldDataLink;
    friend class TkxDataInspectorDataLink;
    friend class TkxInspectorIndicatorRow;

    Integer ScaledCaptionWidth() const;
    Integer ScalePixels(Integer Value) const;
    Integer BufferedRecords() const;
    Integer FirstItemRow() const { return FIndicatorRow && FIndicatorRow->GetEnabled() ? 1 : 0; }
    void HintTimerEvent(TObject* Sender);
    void UpdateFocusCell();

    std::unique_ptr<TkxDataInspectorDataLink> FDataLink;
    std::unique_ptr<TkxInspectorCollection> FItems;
    Integer FDataColumns = 1;
    Integer FCaptionWidth = 100;
    Integer FCaptionIndent = 12;
    std::unique_ptr<TFont> FCaptionFont;
    Integer FDefaultRowHeight = 0;
    TkxDataInspectorOptions FOptions;
    std::unique_ptr<TBitmap> FPaintBitmap;
    std::unique_ptr<TkxGridPaintOptions> FPaintOptions;
    TkxDataInspectorLineStyle FLineStyleCaption = ovDark3DLine;
    TkxDataInspectorLineStyle FLineStyleData = ovDark3DLine;
    TColor FDottedLineColor = clBtnShadow;
    TColor FTreeLineColor = clWhite;
    std::unique_ptr<TkxInspectorButtonOptions> FButtonOptions;
    std::unique_ptr<TkxInspectorIndicatorRow> FIndicatorRow;
    Boolean FReadOnly = false;
    Boolean FPictureMaskFromDataSet = false;
    TkxInspectorTabSetFocusStyle FSetFocusTabStyle = itsPreserveActiveItem;
    TScrollStyle FScrollBars = ssVertical;
    Boolean FDisableThemes = false;
    Integer FFixedDataRows = 0;

    // Behaviour state.
    String FEditText;
    TWinControl* FCurrentCustomEdit = nullptr;
    Integer FCustomEditRow = -1;
    Integer FCustomEditCol = -1;
    TkxDBComboBox* FDefaultCombo = nullptr;
    TkxDBCustomDateTimePicker* FDateTimePicker = nullptr;
    TWinControl* FDesigner = nullptr;
    Integer FUpdateCount = 0;
    Boolean FUpdateRepaint = false;
    Boolean FFocused = false;
    Boolean FRowsChanged = false;
    Boolean FChildDataChanged = false;
    Boolean FSkipFocus = false;
    Boolean FSkipEditTextUpdate = false;
    Boolean FSkipErase = false;
    Boolean FCustomControlKeyMode = false;
    Integer FRequestedRow = -1;
    Integer FMinRowHeight = 0;
    Integer FLastDefaultRowHeight = -1;
    TkxInspectorItem* FLastActiveItem = nullptr;
    Boolean FPaintingToBitmap = false;
    TRect FUpdateRect{};
    TColor FPaintCopyTextColor = clNone;
    TkxInspectorHintWindow* FHintWindow = nullptr;
    TTimer* FHintTimer = nullptr;
    Integer FHintTickCount = 0;
    TGridCoord FLastHintCell{-1, -1};
    TGridCoord FHotCell{-1, -1};
    TRect FLastBounds{};
    Boolean FTrackingThumb = false;
    TRect FFirstSelectRect{};
    Boolean FEditorTextEqualsField = false;
    Boolean FStartUpdateOnSelect = false;
    Boolean FSelectUpdating = false;
    Boolean FColSizingTracked = false;
    Boolean FRowSizingTracked = false;
    Boolean FNothingTracked = false;
    Boolean FSkipCustomEditUpdate = false;

    // What one frame asks for again and again, computed once per paint.
    struct TPaintCache {
        Boolean Valid = false;
        Boolean Themed = false;
        Boolean Custom = false;
        Boolean ParentGrid = false;
        // By column: where it starts and ends on the client (-1: not shown).
        std::vector<Integer> ColLeft, ColRight;
        // By row: the item it shows.
        std::vector<TkxInspectorItem*> RowItems;
    } FPaintCache;
    void BuildPaintCache();
    Boolean UseThemesNow();
    Boolean CustomStyleNow();
};

// The in-place editor of the inspector: the item's picture and regular
// expression checked per keystroke, the validation colours, word wrap, and
// navigation keys handed to the inspector. Its owner must be an inspector
// (EInvalidCast).
class TkxDataInspectorEdit : public TInplaceEdit {
    VELMORA_CLASS(TkxDataInspectorEdit, TInplaceEdit)
    VELMORA_MESSAGE_MAP(TkxDataInspectorEdit)
public:
    // The integer is not used.
    TkxDataInspectorEdit(TComponent* AOwner, Integer Dummy);
    ~TkxDataInspectorEdit() override;

    TkxDataInspector* ParentGrid = nullptr;
    Boolean HavePictureMask() const;
    // True for an empty text or without a mask; else a complete match.
    Boolean IsValidPictureValue(const String& S);
    TkxDBPicture* GetkxPicture() const { return FkxPicture.get(); }
    TkxRegexMask* GetRegexMask() const { return FRegexMask.get(); }
    Boolean GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(Boolean Value);
    Boolean GetUsePictureMask() const { return FUsePictureMask; }
    void UpdateContents() override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    virtual void ApplyValidationColors(Boolean Valid);
    virtual void ResetValidationColors(TColor ForeColor, TColor BackColor);
    virtual void DoRefreshValidationDisplay(Boolean Valid);
    virtual void DoRefreshValidationDisplay(const String& Input);

protected:
    void BoundsChanged() override;
    void CreateParams(TCreateParams& Params) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void WMPaste(TMessage& Message);
    void WMSetFocus(TMessage& Message);
    void WMPaint(TMessage& Message);
    void WMEraseBkgnd(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMExit(TMessage& Message);

private:
    void SendToInspector(Word& Key, TShiftState Shift);
    std::unique_ptr<TkxDBPicture> FkxPicture;
    std::unique_ptr<TkxRegexMask> FRegexMask;
    Boolean FWordWrap = false;
    Boolean FUsePictureMask = false;
    TColor FOrigForeColor = clNone;
    TColor FOrigBackColor = clNone;
    std::unique_ptr<TControlCanvas> FCanvas;
};

// The shared combo box of pick-list items.
class TkxInspectorComboBox : public TkxDBComboBox {
    VELMORA_CLASS(TkxInspectorComboBox, TkxDBComboBox)
public:
    explicit TkxInspectorComboBox(TComponent* AOwner);
    TkxDataInspector* Inspector = nullptr;
    DWORD ClickTime = 0;

    void DropDown() override;
    void CloseUp(Boolean Accept) override;

protected:
    void WndProc(TMessage& Message) override;
    void DblClick() override;
};

// The keyboard hook shared by every inspector of the thread.
LRESULT kxInspectorHookKeyProc(Integer Code, WPARAM WParam, LPARAM LParam);
Boolean kxInspectorKeyboardHookInstalled();

// The shared indicator images (browse arrow, edit pencil, insert star):
// built by the first inspector, freed with the last.
TImageList* kxInspectorIndicators();
Integer kxInspectorIndicatorUsers();

} // namespace velmora
