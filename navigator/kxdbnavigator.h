// The navigator: a panel of buttons bound to a data source that move
// through the records, insert, delete, edit, post, cancel and refresh, keep
// one saved bookmark per dataset, and open the pack's filter, record-view,
// locate and search dialogs, which they find by class name. Each button is a
// component of its own that the form stores (owner: the navigator's owner,
// parent: the navigator), so a button can be styled, reordered, hidden, given
// its own hint, image or dialog, or be a custom button with its own click.
//
// Glyphs come from one image list shared by every navigator, drawn by the
// pack itself on first use: classic 18-pixel glyphs, or larger grey-level
// glyphs recoloured to the active style.
#pragma once

#include "buttons/kxclearpanel.h"
#include "buttons/kxspeedbutton.h"
#include "foundation/kxcollection.h"
#include "foundation/kxintl.h"
#include "foundation/kxpaintoptions.h"
#include "foundation/kxtypes.h"
#include "platform/data/datalink.h"
#include "platform/graphics/picture.h"
#include "platform/windows/timercomponent.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TkxCustomDialog;
class TkxDBNavigator;
class TkxNavButton;
class TkxNavButtons;

VELMORA_ENUM(TkxNavButtonStyle, nbsFirst, nbsPrior, nbsNext, nbsLast, nbsInsert, nbsDelete, nbsEdit, nbsPost, nbsCancel,
             nbsRefresh, nbsPriorPage, nbsNextPage, nbsSaveBookmark, nbsRestoreBookmark, nbsFilterDialog,
             nbsRecordViewDialog, nbsLocateDialog, nbsSearchDialog, nbsCustom);
// The subranges: navigation styles, their extension with pages and
// bookmarks, and the dialog styles.
using TkxNavButtonNavStyle = TkxNavButtonStyle;   // nbsFirst .. nbsRefresh
using TkxNavButtonNavStyleEx = TkxNavButtonStyle; // nbsFirst .. nbsRestoreBookmark
using TkxNavButtonDlgStyle = TkxNavButtonStyle;   // nbsFilterDialog .. nbsSearchDialog
using TkxNavButtonStyles = TSet<TkxNavButtonStyle>;
using TkxNavButtonNavStylesEx = TSet<TkxNavButtonStyle>;

VELMORA_ENUM(TkxNavOption, noConfirmDelete, noUseInternationalText);
using TkxNavOptions = TSet<TkxNavOption>;
VELMORA_ENUM(TkxNavAutoSizeStyle, asSizeNavigator, asSizeNavButtons, asNone);
VELMORA_ENUM(TkxNavLayout, nlHorizontal, nlVertical);
VELMORA_ENUM(TkxUpdateCause, usDataChanged, usEditingChanged, usActiveChanged, usOther);

using TkxUpdateStateEvent = std::function<void(TkxDBNavigator* Navigator, TkxNavButton* Button, TkxUpdateCause Cause)>;
using TkxCustomDialogEvent = std::function<void(TkxCustomDialog* Dialog)>;

// The style's name without "nbs": "First", "PriorPage", "Custom".
String kxNavStyleName(TkxNavButtonStyle Style);
Boolean kxIsDialogStyle(TkxNavButtonStyle Style);
Boolean kxIsRepeatStyle(TkxNavButtonStyle Style);

// ---- the shared glyph list

// Two images per style from nbsFirst to nbsSearchDialog: the enabled glyph
// at 2 x ordinal, the disabled one after it. Built by the first navigator,
// freed at finalization.
TCustomImageList* kxNavGlyphList();
// Builds the list when it does not exist yet, for the screen's resolution
// and the hi-res settings of kxInternational.
void kxNavBuildGlyphList();
void kxNavFreeGlyphList();
// Whether the list holds style glyphs (else classic ones), and their scale
// in per cent (100, 125, 150 or 200; 100 for classic glyphs).
Boolean kxNavStyleGlyphs();
Integer kxNavGlyphScale();

// ---- owned parts of the navigator

class TkxNavRepeatInterval : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxNavRepeatInterval, TPersistent)
public:
    void Assign(TPersistent* Source) override;
    Integer GetInitialDelay() const { return FInitialDelay; }
    void SetInitialDelay(Integer Value) { FInitialDelay = Value; }
    Integer GetInterval() const { return FInterval; }
    void SetInterval(Integer Value) { FInterval = Value; }

private:
    Integer FInitialDelay = 500;
    Integer FInterval = 100;
};

class TkxNavigatorBackgroundOptions : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxNavigatorBackgroundOptions, TPersistent)
public:
    explicit TkxNavigatorBackgroundOptions(TkxDBNavigator* ANavigator);
    ~TkxNavigatorBackgroundOptions() override;
    void Assign(TPersistent* Source) override;

    TPicture* GetBackgroundBitmap() const { return FBackgroundBitmap.get(); }
    void SetBackgroundBitmap(TPicture* Value);
    TkxBackgroundDrawStyle GetDrawStyle() const { return FDrawStyle; }
    void SetDrawStyle(TkxBackgroundDrawStyle Value);
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    const String& GetImageName() const { return FImageName; }
    void SetImageName(const String& Value);
    Integer GetIndentX() const { return FIndentX; }
    void SetIndentX(Integer Value);
    Integer GetIndentY() const { return FIndentY; }
    void SetIndentY(Integer Value);
    // A background graphic is there to draw.
    Boolean HasGraphic() const;

private:
    friend class TkxDBNavigator;
    void PictureChanged(TObject* Sender);

    TkxDBNavigator* FNavigator;
    std::unique_ptr<TPicture> FBackgroundBitmap;
    TkxBackgroundDrawStyle FDrawStyle = bdsTile;
    TCustomImageList* FImages = nullptr;
    String FImageName;
    Integer FIndentX = 0;
    Integer FIndentY = 0;
};

// A saved bookmark; freeing it frees the bookmark in its dataset.
class TkxNavBookmark : public TObject {
    VELMORA_CLASS(TkxNavBookmark, TObject)
public:
    TkxNavBookmark(TDataSet* ADataSet, const TBookmark& ABookmark) : DataSet(ADataSet), Bookmark(ABookmark) {}
    ~TkxNavBookmark() override;
    TDataSet* DataSet;
    TBookmark Bookmark;
};

class TkxNavDataLink : public TDataLink {
public:
    explicit TkxNavDataLink(TkxDBNavigator* ANavigator) : FNavigator(ANavigator) {}
    TkxDBNavigator* FNavigator;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;
};

// ---- the button list: the navigator's child controls

class TkxNavButtons : public TPersistent, public IkxNavButtons, public IkxCollection {
    VELMORA_CLASS(TkxNavButtons, TPersistent)
public:
    explicit TkxNavButtons(TkxDBNavigator* ANavigator);
    ~TkxNavButtons() override;

    HRESULT QueryInterface(const TGUID& IID, void*& Obj) { return kxQueryInterface(this, IID, Obj); }
    Integer _AddRef() { return 1; }
    Integer _Release() { return 0; }

    virtual void AddButton(TkxNavButton* Button);
    virtual void RemoveButton(TkxNavButton* Button);
    void BeginUpdate() override;
    void EndUpdate() override;
    virtual TkxNavButton* BottommostButton();
    virtual TkxNavButton* FindButtonAtPos(TkxNavButton* Exclude, Integer X, Integer Y);
    virtual Boolean IgnoreButton(TkxNavButton* Button);
    virtual TkxNavButton* RightmostButton();
    virtual void MakeVisible(TkxNavButtonStyle Style);
    virtual void MakeInvisible(TkxNavButtonStyle Style);
    Integer GetCount() const override;
    virtual TkxNavButton* GetItems(Integer Index) const;
    virtual TkxDBNavigator* GetNavigator() const { return FNavigator; }
    virtual TkxNavButton* GetVisibleButton(Integer Index) const;
    virtual Integer GetVisibleCount() const;
    virtual TkxNavButton* Add(TkxNavButtonStyle Style, TComponent* Component);
    void AddVelmoraDialogs() override;
    void Clear() override;
    virtual void CreateDefaultButtons();
    virtual void UpdateButtonsRect();
    virtual void UpdateButtonsPos();
    virtual void UpdateButtonsState(TkxUpdateCause Cause);
    void MakeButtonsVisible();
    Boolean GetLocked() const { return FUpdateLock > 0; }

    // The collection the design package's editor drives: it adds custom
    // buttons and reads the buttons as items.
    IkxCollectionItem* GetItem(Integer Index) override;
    IkxCollectionItem* Add() override;
    void SetDesigner(TObject* Control) override;

    TControl* FDesigner = nullptr;
    TkxDBNavigator* FNavigator;
    Integer FUpdateLock = 0;
};

// ---- the button

class TkxNavButton : public TkxSpeedButton, public IkxCollectionItem {
    VELMORA_CLASS_PUBLISHED(TkxNavButton, TkxSpeedButton)
    VELMORA_MESSAGE_MAP(TkxNavButton)
public:
    explicit TkxNavButton(TComponent* AOwner);
    ~TkxNavButton() override;

    TkxNavButtonStyle GetStyle() const { return FStyle; }
    TkxCustomDialog* GetDialogProp() const { return FDialog; }
    Boolean GetLineBreak() const { return FLineBreak; }
    Boolean GetScaleImageForHiDpi() const { return FScaleImageForHiDpi; }
    void SetScaleImageForHiDpi(Boolean Value);
    TColor GetIconColor() const { return FIconColor; }
    void SetIconColor(TColor Value);
    Boolean GetVisibleProp() const { return GetVisible(); }
    void SetVisibleProp(Boolean Value);

    virtual TColor EffectiveIconColor();
    virtual TkxColorArray& EffectiveIconColors();
    virtual Integer GetIndex();
    virtual TkxNavButtons* GetNavButtons();
    virtual TkxDBNavigator* GetNavigator();
    virtual void SetDialog(TkxCustomDialog* Value);
    void SetIndex(Integer Value) override;
    virtual void SetLineBreak(Boolean Value);
    virtual void SetStyle(TkxNavButtonStyle Value);
    virtual String GetDefaultHint();
    virtual void CancelTimer();
    virtual void CreateTimer();
    virtual void TimerEvent(TObject* Sender);
    virtual void UpdateName();
    virtual void UpdateGlyph();
    virtual void UpdateState(TkxUpdateCause Cause);
    virtual Boolean IsVisible();
    virtual void PaintTransparentBackground();
    // The dialog of a dialog style: the assigned one, one of that class
    // among the components of the search owner, or a new one (nil at design
    // time and for other styles).
    TkxCustomDialog* GetDialog(TDataSet* DataSet);
    void Click() override;
    // Whether the repeat timer runs.
    Boolean GetRepeating() const { return FTimer != nullptr; }

    Integer GetImageIndex() override;
    void SetImageIndex(Integer Value) override;
    String GetImageName() override;
    void SetImageName(const String& Value) override;
    TCustomImageList* GetImageList() override;

    // IkxCollectionItem
    IkxCollection* GetCollection() override;
    String GetDisplayName() const override { return GetName(); }
    Integer GetIndex() const override { return const_cast<TkxNavButton*>(this)->GetIndex(); }
    TPersistent* GetInstance() override { return this; }
    void SetOnUpdateName(const TkxUpdateNameEvent& Event) override { FOnUpdateName = Event; }
    void SetSelectionMethod(const TkxSelectionMethod& Method) override { FSelectionMethod = Method; }

    TkxCustomDialogEvent OnAfterCreateDialog;
    TNotifyEvent OnRowChanged;
    TkxUpdateStateEvent OnUpdateState;

    void SetName(const String& NewName) override;

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void SetParent(TWinControl* AParent) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    Integer GetPaintImageIndex() override;
    void PaintImage(const TRect& Rect, Integer Index, Boolean DrawDimmed) override;
    Boolean UseThemeBackground() override;
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);

private:
    friend class TkxNavButtons;
    void DoClick();

    TkxNavButtons* FButtons = nullptr;
    TkxNavButtonStyle FStyle = nbsFirst;
    TkxCustomDialog* FDialog = nullptr;
    Boolean FLineBreak = false;
    Boolean FScaleImageForHiDpi = true;
    TColor FIconColor = clNone;
    TkxColorArray FIconColors = TkxColorArray(1);
    std::unique_ptr<TTimer> FTimer;
    TkxUpdateNameEvent FOnUpdateName;
    TkxSelectionMethod FSelectionMethod;
};

// ---- the navigator

class TkxDBNavigator : public TkxCustomTransparentPanel {
    VELMORA_CLASS_PUBLISHED(TkxDBNavigator, TkxCustomTransparentPanel)
    VELMORA_MESSAGE_MAP(TkxDBNavigator)
public:
    explicit TkxDBNavigator(TComponent* AOwner);
    ~TkxDBNavigator() override;

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    TkxNavButtons* GetButtons() const { return FButtons.get(); }
    TkxNavOptions GetOptions() const { return FOptions; }
    Integer GetMoveBy() const { return FMoveBy; }
    Boolean GetFlat() const { return FFlat; }
    TkxNavLayout GetLayout() const { return FLayout; }
    void SetLayout(TkxNavLayout Value);
    TkxNavAutoSizeStyle GetAutosizeStyle() const { return FAutosizeStyle; }
    TCustomImageList* GetImageList() const { return FImageList; }
    TColor GetIconColor() const { return FIconColor; }
    void SetIconColor(TColor Value);
    TkxNavRepeatInterval* GetRepeatInterval() const { return FRepeatInterval.get(); }
    void SetRepeatInterval(TkxNavRepeatInterval* Value) { FRepeatInterval->Assign(Value); }
    TkxNavigatorBackgroundOptions* GetBackgroundOptions() const { return FBackgroundOptions.get(); }
    void SetBackgroundOptions(TkxNavigatorBackgroundOptions* Value) { FBackgroundOptions->Assign(Value); }
    Boolean GetDisableThemes() const { return FDisableThemes; }
    void SetDisableThemes(Boolean Value) { FDisableThemes = Value; }
    Boolean GetTransparentClearsBackground() const { return FTransparentClearsBackground; }
    void SetTransparentClearsBackground(Boolean Value) { FTransparentClearsBackground = Value; }
    Boolean GetShowHintProp() { return GetShowHint(); }
    TkxNavDataLink* GetDataLink() const { return FDataLink.get(); }
    // The shared icon-colour array, rebuilt on the next paint after
    // IconColor changes.
    TkxColorArray& GetIconColors() { return FIconColors; }

    virtual void ControlListChange(TControl* Control, Boolean Inserting);
    virtual void DataChanged();
    virtual void EditingChanged();
    virtual void ActiveChanged();
    virtual Boolean GetShowHint();
    virtual TkxNavButtonStyles GetVisibleButtons();
    virtual void SetAlignment(TAlignment Value);
    virtual void SetAutosizeStyle(TkxNavAutoSizeStyle Value);
    virtual void SetDataSource(TDataSource* Value);
    virtual void SetFlat(Boolean Value);
    virtual void SetImageList(TCustomImageList* Value);
    virtual void SetMoveBy(Integer Value);
    virtual void SetOptions(TkxNavOptions Value);
    virtual void SetShowHint(Boolean Value);
    virtual void SetVisibleButtons(TkxNavButtonStyles Value);
    virtual Integer CalcBorderWidthX();
    virtual Integer CalcBorderWidthY();
    virtual Integer CalcWidth();
    // The data source's dataset; without one, with RaiseIfMissing an
    // EInvalidOperation, else nil.
    virtual TDataSet* GetDataSet(Boolean RaiseIfMissing);
    virtual void UpdateAutosize();
    virtual void SetDataSourceFromComponent(TComponent* Component, Boolean AllowNil);

    // The saved bookmark of DataSet (empty when none is valid); with Save a
    // bookmark of the current record replaces it first.
    void GetBookmark(TDataSet* DataSet, Boolean Save, TBookmark& Bookmark);
    void FreeBookmark(TDataSet* DataSet);
    Boolean GetFirstTimeAfterLoaded() const { return FFirstTimeAfterLoaded; }
    void SetName(const String& NewName) override;

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void CreateWnd() override;
    void Paint() override;
    void CMEnabledChanged(TMessage& Message);
    void CMControlChange(TMessage& Message);
    void CMControlListChange(TMessage& Message);
    void CMDialogChar(TMessage& Message);

private:
    friend class TkxNavButtons;
    friend class TkxNavButton;
    void PaintBackground();
    void CreateButtonsOnFirstPaint();

    std::unique_ptr<TkxNavButtons> FButtons;
    std::unique_ptr<TkxNavDataLink> FDataLink;
    std::vector<std::unique_ptr<TkxNavBookmark>> FBookmarks;
    std::unique_ptr<TkxNavRepeatInterval> FRepeatInterval;
    std::unique_ptr<TkxNavigatorBackgroundOptions> FBackgroundOptions;
    TkxNavOptions FOptions{noConfirmDelete};
    Integer FMoveBy = 10;
    Boolean FFlat = true;
    TkxNavLayout FLayout = nlHorizontal;
    TkxNavAutoSizeStyle FAutosizeStyle = asSizeNavigator;
    TCustomImageList* FImageList = nullptr;
    TColor FIconColor = clNone;
    TkxColorArray FIconColors = TkxColorArray(1);
    Boolean FDisableThemes = false;
    Boolean FTransparentClearsBackground = false;
    Boolean FFirstTimeAfterLoaded = false;
    Boolean FInPaint = false;
    Boolean FCreatingButtons = false;
    Boolean FDestroying = false;
};

} // namespace velmora
