// TStatusBar: the strip along a form's bottom edge showing a row of panels
// (TStatusPanel: text, width, alignment, bevel; owner-drawn panels through
// OnDrawPanel), or one simple panel across the whole bar (SimplePanel,
// SimpleText). Panels run left to right at their widths; the last one takes
// what is left up to the size grip. With AutoHint the bar shows the
// application's hint (THintAction) in its first panel, or in the simple
// panel when that shows or there are no panels.
#pragma once

#include "platform/classes/alignment.h"
#include "platform/classes/collection.h"
#include "platform/controls/actions.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/customcontrol.h"

#include <functional>
#include <memory>

namespace velmora {

class TStatusBar;

VELMORA_ENUM(TStatusPanelStyle, psText, psOwnerDraw);
VELMORA_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised);

class TStatusPanel : public TCollectionItem {
    VELMORA_CLASS_PUBLISHED(TStatusPanel, TCollectionItem)
public:
    explicit TStatusPanel(TCollection* Collection);

    const String& GetText() const { return FText; }
    void SetText(const String& Value);
    // Negative widths count as 0.
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TStatusPanelBevel GetBevel() const { return FBevel; }
    void SetBevel(TStatusPanelBevel Value);
    TStatusPanelStyle GetStyle() const { return FStyle; }
    void SetStyle(TStatusPanelStyle Value);

    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;

private:
    String FText;
    Integer FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
    TStatusPanelBevel FBevel = pbLowered;
    TStatusPanelStyle FStyle = psText;
};

class TStatusPanels : public TCollection {
    VELMORA_CLASS(TStatusPanels, TCollection)
public:
    explicit TStatusPanels(TStatusBar* AStatusBar);

    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    TStatusPanel* GetItems(Integer Index) const { return static_cast<TStatusPanel*>(TCollection::GetItems(Index)); }
    TStatusPanel* operator[](Integer Index) const { return GetItems(Index); }
    TPersistent* GetOwner() const override;

protected:
    void Update(TCollectionItem* Item) override;

private:
    TStatusBar* FStatusBar;
};

// The application's hint, offered to the controls of the active form when
// no Application->OnHint takes it.
class THintAction : public TCustomAction {
    VELMORA_CLASS(THintAction, TCustomAction)
public:
    explicit THintAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

using TDrawPanelEvent = std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

class TStatusBar : public TCustomControl {
    VELMORA_CLASS_PUBLISHED(TStatusBar, TCustomControl)
    VELMORA_MESSAGE_MAP(TStatusBar)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;

    TStatusPanels* GetPanels() const { return FPanels.get(); }
    void SetPanels(TStatusPanels* Value) { FPanels->Assign(Value); }
    bool GetSimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool Value);
    const String& GetSimpleText() const { return FSimpleText; }
    void SetSimpleText(const String& Value);
    bool GetSizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool Value);
    bool GetAutoHint() const { return FAutoHint; }
    void SetAutoHint(bool Value) { FAutoHint = Value; }

    // Where panel Index shows, in client coordinates (empty while the
    // simple panel shows); EListError for an index outside the panels.
    TRect GetPanelRect(Integer Index);
    // The square in the bottom-right corner where the size grip shows
    // (empty without one).
    TRect GetSizeGripRect();

    bool ExecuteAction(TBasicAction* Action) override;

    // Draws an owner-drawn panel; Canvas holds the bar's font and face brush.
    TDrawPanelEvent OnDrawPanel;
    // Fires when a hint comes with AutoHint; set, it replaces the display.
    TNotifyEvent OnHint;

protected:
    void Paint() override;
    virtual void DrawPanel(TStatusPanel* Panel, const TRect& Rect);
    // Answers whether OnHint took the hint.
    virtual bool DoHint();
    void CMFontChanged(TMessage& Message);
    void WMSize(TWMSize& Message);

private:
    friend class TStatusPanels;
    // The right edge panels end at (before the grip).
    Integer PanelsRight();
    void PaintPanel(const TRect& Rect, const String& Text, TAlignment Alignment, TStatusPanelBevel Bevel,
                    TStatusPanel* OwnerDrawn);

    std::unique_ptr<TStatusPanels> FPanels;
    bool FSimplePanel = false;
    String FSimpleText;
    bool FSizeGrip = true;
    bool FAutoHint = false;
};

} // namespace velmora
