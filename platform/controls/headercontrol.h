// THeaderControl: a row of section captions (THeaderSection: text, width
// within MinWidth..MaxWidth, alignment) above columns of something. The
// divider at a section's right edge drags to resize it: OnSectionTrack
// reports the drag as it begins, moves and ends, and OnSectionResize fires
// once the width has changed. A press and release on one section clicks it
// (OnSectionClick, for sections that AllowClick).
#pragma once

#include "platform/classes/alignment.h"
#include "platform/classes/collection.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/customcontrol.h"

#include <functional>
#include <memory>

namespace velmora {

class THeaderControl;

VELMORA_ENUM(THeaderStyle, hsButtons, hsFlat);
VELMORA_ENUM(TSectionTrackState, tsTrackBegin, tsTrackMove, tsTrackEnd);

class THeaderSection : public TCollectionItem {
    VELMORA_CLASS_PUBLISHED(THeaderSection, TCollectionItem)
public:
    explicit THeaderSection(TCollection* Collection);

    const String& GetText() const { return FText; }
    void SetText(const String& Value);
    // Kept within MinWidth..MaxWidth.
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value);
    // Negative values count as 0; a MinWidth above MaxWidth raises the
    // maximum to it (and the other way round).
    Integer GetMinWidth() const { return FMinWidth; }
    void SetMinWidth(Integer Value);
    Integer GetMaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(Integer Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool GetAllowClick() const { return FAllowClick; }
    void SetAllowClick(bool Value) { FAllowClick = Value; }
    // Its left and right edges in the header.
    Integer GetLeft() const;
    Integer GetRight() const { return GetLeft() + FWidth; }

    String GetDisplayName() const override;
    void Assign(TPersistent* Source) override;

private:
    String FText;
    Integer FWidth = 50;
    Integer FMinWidth = 0;
    Integer FMaxWidth = 10000;
    TAlignment FAlignment = taLeftJustify;
    bool FAllowClick = true;
};

class THeaderSections : public TCollection {
    VELMORA_CLASS(THeaderSections, TCollection)
public:
    explicit THeaderSections(THeaderControl* AHeaderControl);

    THeaderSection* Add() { return static_cast<THeaderSection*>(TCollection::Add()); }
    THeaderSection* GetItems(Integer Index) const { return static_cast<THeaderSection*>(TCollection::GetItems(Index)); }
    THeaderSection* operator[](Integer Index) const { return GetItems(Index); }
    TPersistent* GetOwner() const override;

protected:
    void Update(TCollectionItem* Item) override;

private:
    THeaderControl* FHeaderControl;
};

using TSectionNotifyEvent = std::function<void(THeaderControl* HeaderControl, THeaderSection* Section)>;
using TSectionTrackEvent = std::function<void(THeaderControl* HeaderControl, THeaderSection* Section, Integer Width,
                                              TSectionTrackState State)>;

class THeaderControl : public TCustomControl {
    VELMORA_CLASS_PUBLISHED(THeaderControl, TCustomControl)
    VELMORA_MESSAGE_MAP(THeaderControl)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit THeaderControl(TComponent* AOwner);
    ~THeaderControl() override;

    THeaderSections* GetSections() const { return FSections.get(); }
    void SetSections(THeaderSections* Value) { FSections->Assign(Value); }
    THeaderStyle GetStyle() const { return FStyle; }
    void SetStyle(THeaderStyle Value);

    // The section under a client point (-1: none), and whether the point is
    // on the divider at a section's right edge (which resizes it).
    Integer SectionAt(Integer X) const;
    Integer DividerAt(Integer X) const;
    // The section being resized (-1 while none is).
    Integer GetTrackingSection() const { return FTrackSection; }

    TSectionNotifyEvent OnSectionClick;
    TSectionNotifyEvent OnSectionResize;
    TSectionTrackEvent OnSectionTrack;

protected:
    virtual void SectionClick(THeaderSection* Section);
    virtual void SectionResize(THeaderSection* Section);
    virtual void SectionTrack(THeaderSection* Section, Integer Width, TSectionTrackState State);
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void CMFontChanged(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void WMCancelMode(TWMCancelMode& Message);

private:
    void StopTracking(bool Commit);

    std::unique_ptr<THeaderSections> FSections;
    THeaderStyle FStyle = hsButtons;
    // Resizing: the section, its width when the drag began, the start point.
    Integer FTrackSection = -1;
    Integer FTrackStartWidth = 0;
    Integer FTrackStartX = 0;
    // Clicking: the section pressed, and whether the mouse is still on it.
    Integer FPressedSection = -1;
    bool FPressedInside = false;
    Integer FHotSection = -1;
};

} // namespace velmora
