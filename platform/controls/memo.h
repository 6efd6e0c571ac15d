// TCustomMemo and TMemo: the multi-line edit. Lines is a string list over
// the window's lines (with WordWrap, the lines as shown); CaretPos is the
// caret as column (X) and line (Y). WantReturns and WantTabs decide whether
// Enter and Tab type into the memo or go to the form.
#pragma once

#include "platform/classes/stringlist.h"
#include "platform/controls/edit.h"

#include <memory>

namespace velmora {

// The scroll bars a control shows. The shift state owns the plain name
// ssHorizontal, so this enumeration is scoped: TScrollStyle::ssHorizontal;
// the other members have plain names as well.
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
inline constexpr TScrollStyle ssNone = TScrollStyle::ssNone;
inline constexpr TScrollStyle ssVertical = TScrollStyle::ssVertical;
inline constexpr TScrollStyle ssBoth = TScrollStyle::ssBoth;
inline PTypeInfo VelmoraEnumInfo(TScrollStyle*) {
    static const PTypeInfo info =
        detail::EnumTypeInfo(u"TScrollStyle", u"ssNone, ssHorizontal, ssVertical, ssBoth", 4);
    return info;
}

class TCustomMemo;

// The lines of a memo, read from and written to its window.
class TMemoStrings : public TStrings {
    VELMORA_CLASS(TMemoStrings, TStrings)
public:
    explicit TMemoStrings(TCustomMemo* AMemo) : FMemo(AMemo) {}

    String Get(Integer Index) const override;
    Integer GetCount() const override;
    void Put(Integer Index, const String& S) override;
    void Insert(Integer Index, const String& S) override;
    void Delete(Integer Index) override;
    void Clear() override;
    String GetTextStr() const override;
    void SetTextStr(const String& Value) override;

protected:
    void SetUpdateState(Boolean Updating) override;

private:
    void CheckIndex(Integer Index, Integer Count) const;
    TCustomMemo* FMemo;
};

class TCustomMemo : public TCustomEdit {
    VELMORA_CLASS_PUBLISHED(TCustomMemo, TCustomEdit)
    VELMORA_MESSAGE_MAP(TCustomMemo)
public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;

    TStrings* GetLines() const { return FLines.get(); }
    void SetLines(TStrings* Value) { FLines->Assign(Value); }
    // Column (X) and line (Y) of the caret, both from 0.
    TPoint GetCaretPos();
    void SetCaretPos(const TPoint& Value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool GetWantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool GetWantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void KeyPress(Char& Key) override;
    void AdjustHeight() override {}

    void WMGetDlgCode(TMessage& Message);

    // The published members TMemo and its kin share.
    template <class T>
    static void PublishMemoMembers(TPublishedBuilder<T>& r) {
        r.Property(u"Align", &T::GetAlign, &T::SetAlign).Default(alNone);
        r.Property(u"Alignment", &T::GetAlignment, &T::SetAlignment).Default(taLeftJustify);
        r.Property(u"Anchors", &T::GetAnchors, &T::SetAnchors).Default(TAnchors{akLeft, akTop});
        r.Property(u"BiDiMode", &T::GetBiDiMode, &T::SetBiDiMode).Stored(&T::IsBiDiModeStored);
        r.Property(u"BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSingle);
        r.Property(u"CharCase", &T::GetCharCase, &T::SetCharCase).Default(ecNormal);
        r.Property(u"Color", &T::GetColor, &T::SetColor).Type(TypeInfoColor()).Stored(&T::IsColorStored);
        r.Property(u"Constraints", &T::GetConstraints, &T::SetConstraints);
        r.Property(u"DoubleBuffered", &T::GetDoubleBuffered, &T::SetDoubleBuffered).Default(false);
        r.Property(u"Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
        r.Property(u"Font", &T::GetFont, &T::SetFont).Stored(&T::IsFontStored);
        r.Property(u"HideSelection", &T::GetHideSelection, &T::SetHideSelection).Default(true);
        r.Property(u"Lines", &T::GetLines, &T::SetLines);
        r.Property(u"MaxLength", &T::GetMaxLength, &T::SetMaxLength).Default(0);
        r.Property(u"OEMConvert", &T::GetOEMConvert, &T::SetOEMConvert).Default(false);
        r.Property(u"ParentBiDiMode", &T::GetParentBiDiMode, &T::SetParentBiDiMode).Default(true);
        r.Property(u"ParentColor", &T::GetParentColor, &T::SetParentColor).Default(false);
        r.Property(u"ParentDoubleBuffered", &T::GetParentDoubleBuffered, &T::SetParentDoubleBuffered)
            .Default(true);
        r.Property(u"ParentFont", &T::GetParentFont, &T::SetParentFont).Default(true);
        r.Property(u"ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint).Default(true);
        r.Property(u"PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
        r.Property(u"ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Default(false);
        r.Property(u"ScrollBars", &T::GetScrollBars, &T::SetScrollBars).Default(ssNone);
        r.Property(u"ShowHint", &T::GetShowHint, &T::SetShowHint).Stored(&T::IsShowHintStored);
        r.Property(u"TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(TTabOrder(-1));
        r.Property(u"TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
        r.Property(u"Visible", &T::GetVisible, &T::SetVisible).Default(true);
        r.Property(u"WantReturns", &T::GetWantReturns, &T::SetWantReturns).Default(true);
        r.Property(u"WantTabs", &T::GetWantTabs, &T::SetWantTabs).Default(false);
        r.Property(u"WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(true);
        controlpublish::WindowedLook(r);
        PublishEditEvents(r);
    }

private:
    std::unique_ptr<TMemoStrings> FLines;
    TScrollStyle FScrollBars = ssNone;
    bool FWantReturns = true;
    bool FWantTabs = false;
    bool FWordWrap = true;
};

class TMemo : public TCustomMemo {
    VELMORA_CLASS_PUBLISHED(TMemo, TCustomMemo)
public:
    explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

} // namespace velmora
