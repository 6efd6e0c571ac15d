// The shaped bitmap button: data, properties, down state and groups.
#include "buttons/kxbutton.h"

#include "foundation/kxcommon.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"
#include "platform/windows/geometry.h"
#include "platform/windows/input.h"
#include "platform/windows/mouse.h"
#include "platform/windows/stylebits.h"

namespace velmora {

// ---- shade colours

void TkxShadeColors::Set(TColor& Field, TColor Value) {
    if (Field == Value) return;
    Field = Value;
    if (FButton) FButton->Invalidate();
}

void TkxShadeColors::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxShadeColors*>(Source)) {
        SetBtn3DLight(s->FBtn3DLight);
        SetBtnHighlight(s->FBtnHighlight);
        SetBtnShadow(s->FBtnShadow);
        SetBtnBlack(s->FBtnBlack);
        SetBtnFocus(s->FBtnFocus);
        SetShadow(s->FShadow);
        return;
    }
    inherited::Assign(Source);
}

VELMORA_PUBLISHED(TkxShadeColors) {
    using Self = TkxShadeColors;
    r.Property(u"Btn3DLight", &Self::GetBtn3DLight, &Self::SetBtn3DLight).Type(TypeInfoColor()).Default(cl3DLight);
    r.Property(u"BtnHighlight", &Self::GetBtnHighlight, &Self::SetBtnHighlight)
        .Type(TypeInfoColor())
        .Default(clBtnHighlight);
    r.Property(u"BtnShadow", &Self::GetBtnShadow, &Self::SetBtnShadow).Type(TypeInfoColor()).Default(clBtnShadow);
    r.Property(u"BtnBlack", &Self::GetBtnBlack, &Self::SetBtnBlack).Type(TypeInfoColor()).Default(clBlack);
    r.Property(u"BtnFocus", &Self::GetBtnFocus, &Self::SetBtnFocus).Type(TypeInfoColor()).Default(clBlack);
    r.Property(u"Shadow", &Self::GetShadow, &Self::SetShadow).Type(TypeInfoColor()).Default(clBlack);
}

// ---- the button

VELMORA_MESSAGES(TkxCustomBitBtn) {
    m.On(WM_SIZE, &TkxCustomBitBtn::WMSize);
    m.On(WM_ERASEBKGND, &TkxCustomBitBtn::WMEraseBkgnd);
    m.On(CM_BUTTONPRESSED, &TkxCustomBitBtn::CMButtonPressed);
}

TkxCustomBitBtn::TkxCustomBitBtn(TComponent* AOwner)
    : TWinControl(AOwner), FPointList(std::make_unique<TStringList>()),
      FShadeColors(std::make_unique<TkxShadeColors>(this)) {
    FControlStyle = TControlStyle{csSetCaption, csOpaque, csReflector};
    FPointList->OnChange = [this](TObject*) { ShapeChanged(); };
    SetColor(clBtnFace);
    SetBounds(GetLeft(), GetTop(), 75, 25);
    SetTabStop(true);
    BasePatch = VarArrayCreate({0, 1}, varVariant);
    BasePatch.PutElement({0}, false);
    BasePatch.PutElement({1}, false);
}

TkxCustomBitBtn::~TkxCustomBitBtn() {
    CleanUp();
    ClearRegion(FRegionData);
    ClearRegion(FDownRegionData);
}

void TkxCustomBitBtn::CreateParams(TCreateParams& Params) {
    inherited::CreateParams(Params);
    CreateSubClass(Params, u"BUTTON");
    Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TkxCustomBitBtn::CreateWnd() {
    inherited::CreateWnd();
    FActive = FDefault;
    ApplyRegion();
}

void TkxCustomBitBtn::DestroyWnd() {
    CleanUp();
    inherited::DestroyWnd();
}

void TkxCustomBitBtn::Loaded() {
    inherited::Loaded();
    if (!FOptions.Contains(boFocusable)) SetTabStop(false);
    ApplyRegion();
    NotifyLoaded();
}

void TkxCustomBitBtn::ShapeChanged() {
    if (HandleAllocated()) RecreateWnd();
    Invalidate();
}

void TkxCustomBitBtn::SetShape(TkxButtonShape Value) {
    if (FShape == Value) return;
    FShape = Value;
    ShapeChanged();
}

void TkxCustomBitBtn::SetOrientation(TkxShapeOrientation Value) {
    if (FOrientation == Value) return;
    FOrientation = Value;
    ShapeChanged();
}

void TkxCustomBitBtn::SetPointList(TStrings* Value) { FPointList->Assign(Value); }

void TkxCustomBitBtn::SetRoundRectBias(Integer Value) {
    if (FRoundRectBias == Value) return;
    FRoundRectBias = Value;
    ShapeChanged();
}

void TkxCustomBitBtn::SetShadeStyle(TkxShadeStyle Value) {
    if (FShadeStyle == Value) return;
    FShadeStyle = Value;
    ShapeChanged();
}

void TkxCustomBitBtn::SetDitherColor(TColor Value) {
    if (FDitherColor == Value) return;
    FDitherColor = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetDitherStyle(TkxDitherStyle Value) {
    if (FDitherStyle == Value) return;
    FDitherStyle = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetFlat(Boolean Value) {
    if (FFlat == Value) return;
    FFlat = Value;
    Invalidate();
}

void TkxCustomBitBtn::SetOptions(TkxButtonOptions Value) {
    const bool boldChanged = Value.Contains(boAutoBold) != FOptions.Contains(boAutoBold);
    FOptions = Value;
    if (!FOptions.Contains(boFocusable)) SetTabStop(false);
    if (boldChanged) SetButtonDown(FDown, false, true);
}

void TkxCustomBitBtn::SetGroupIndex(Integer Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    UpdateExclusive();
}

void TkxCustomBitBtn::SetAllowAllUp(Boolean Value) {
    if (FAllowAllUp == Value) return;
    FAllowAllUp = Value;
    UpdateExclusive();
}

void TkxCustomBitBtn::SetDefault(Boolean Value) {
    FDefault = Value;
    if (HandleAllocated())
        if (TCustomForm* form = GetParentForm(this)) {
            TMessage m{CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->GetActiveControl()), 0};
            form->Perform(m.Msg, m.WParam, m.LParam);
        }
}

// ---- down state and groups

Boolean TkxCustomBitBtn::EffectiveDown() {
    Boolean down = FDown && !GetControlState().Contains(csPaintCopy);
    if (FShowDownAsUp) {
        if (FDown) down = false;
        if (FClicked && MouseInControl(-1, -1, false) && !FSelected) down = true;
    }
    return down;
}

Boolean TkxCustomBitBtn::MouseInControl(Integer X, Integer Y, Boolean CheckClicked) {
    if (!HandleAllocated() || !GetParent() || !GetParent()->HandleAllocated()) return false;
    TPoint p{X, Y};
    if (X == -1 && Y == -1) {
        GetCursorPos(p);
        ::velmora::ScreenToClient(GetHandle(), p);
    }
    // The point must hit this window as the parent's visible child there, so
    // the window region decides, not the rectangle.
    TPoint inParent{p.X + GetLeft(), p.Y + GetTop()};
    if (ChildWindowFromPointEx(GetParent()->GetHandle(), inParent, CWP_SKIPINVISIBLE) != GetHandle()) return false;
    return !CheckClicked || FClicked;
}

void TkxCustomBitBtn::ChangeButtonDown() {
    if (IsMultipleRegions()) ApplyRegion();
}

void TkxCustomBitBtn::SetButtonDown(Boolean Value, Boolean NotifyGroup, Boolean Repaint) {
    if (Value != FDown) {
        FDown = Value;
        ChangeButtonDown();
        if (FDown) NotifyChanging();
        if (NotifyGroup) UpdateExclusive();
        if (Repaint) Invalidate();
    }
    if (FGroupIndex > 0 && FOptions.Contains(boAutoBold)) {
        TFontStyles style = GetFont()->GetStyle();
        if (FDown)
            style.Include(fsBold);
        else
            style.Exclude(fsBold);
        GetFont()->SetStyle(style);
    }
}

void TkxCustomBitBtn::SetDown(Boolean Value) {
    if (FGroupIndex == 0 && !GetComponentState().Contains(csLoading)) Value = false;
    if (Value == FDown) return;
    SetButtonDown(Value, true, true);
    if (FDown == Value) SelChange();
}

void TkxCustomBitBtn::SelChange() {
    FSelected = FDown;
    NotifyChange();
}

void TkxCustomBitBtn::UpdateExclusive() {
    if (FGroupIndex == 0 || !GetParent()) return;
    TMessage m{CM_BUTTONPRESSED, WPARAM(FGroupIndex), reinterpret_cast<LPARAM>(static_cast<TObject*>(this)), 0};
    GetParent()->Broadcast(m);
}

void TkxCustomBitBtn::CMButtonPressed(TMessage& Message) {
    if (Integer(Message.WParam) != FGroupIndex || FGroupIndex == 0) return;
    auto* sender = dynamic_cast<TkxCustomBitBtn*>(reinterpret_cast<TObject*>(Message.LParam));
    if (!sender || !sender->FDown) return;
    if (sender != this) {
        if (FDown) {
            SetButtonDown(false, false, true);
            SelChange();
        }
    } else {
        FSelected = FDown;
    }
}

void TkxCustomBitBtn::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

VELMORA_PUBLISHED(TkxCustomBitBtn) {}

} // namespace velmora
