// What a custom style is made of, as a style engine keeps it: element
// objects carrying the pixel metrics of the window frame's parts (frame,
// caption, system buttons) and of the push button, and the element atlas,
// one bitmap drawn at 96 pixels per inch whose rectangles the objects' bitmap
// links name. A TSeStyleSource keeps a clean copy of the style; ResetStyle
// rebuilds the live style, the one the custom style reads, from it.
//
// The engine's metrics are pixels, not scaled by the screen's resolution:
// a custom style shows its title bar at the size its objects give. None of
// this is published; the members are listed by name in the extended type
// information (fields "FSource", "FCleanCopy", "FBitmaps", "FObjects",
// "FBitmap"..., method "ResetStyle"), for tools that tune a style.
#pragma once

#include "platform/classes/component.h"
#include "platform/classes/contnrs.h"
#include "platform/rtl/types.h"

#include <memory>

namespace velmora {

class TBitmap;

// A rectangle of the element atlas.
class TSeBitmapLink : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TSeBitmapLink, TPersistent)
public:
    TSeBitmapLink() = default;
    explicit TSeBitmapLink(const TRect& R) : FRect(R) {}
    void Assign(TPersistent* Source) override;

    Integer GetLeft() const { return FRect.Left; }
    void SetLeft(Integer Value) { FRect.Left = Value; }
    Integer GetTop() const { return FRect.Top; }
    void SetTop(Integer Value) { FRect.Top = Value; }
    Integer GetRight() const { return FRect.Right; }
    void SetRight(Integer Value) { FRect.Right = Value; }
    Integer GetBottom() const { return FRect.Bottom; }
    void SetBottom(Integer Value) { FRect.Bottom = Value; }
    TRect GetRect() const { return FRect; }

private:
    TRect FRect;
};

// An element object: a named part with its place, size and margins; it may
// own further objects (its parts).
class TSeStyleObject : public TComponent {
    VELMORA_CLASS_PUBLISHED(TSeStyleObject, TComponent)
public:
    explicit TSeStyleObject(TComponent* AOwner) : TComponent(AOwner) {}

    Integer GetTop() const { return FTop; }
    void SetTop(Integer Value) { FTop = Value; }
    Integer GetLeft() const { return FLeft; }
    void SetLeft(Integer Value) { FLeft = Value; }
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value) { FHeight = Value; }
    Integer GetMarginTop() const { return FMarginTop; }
    void SetMarginTop(Integer Value) { FMarginTop = Value; }
    Integer GetMarginLeft() const { return FMarginLeft; }
    void SetMarginLeft(Integer Value) { FMarginLeft = Value; }
    Integer GetMarginBottom() const { return FMarginBottom; }
    void SetMarginBottom(Integer Value) { FMarginBottom = Value; }
    Integer GetMarginRight() const { return FMarginRight; }
    void SetMarginRight(Integer Value) { FMarginRight = Value; }
    Integer GetTextMarginTop() const { return FTextMarginTop; }
    void SetTextMarginTop(Integer Value) { FTextMarginTop = Value; }
    Integer GetTextMarginLeft() const { return FTextMarginLeft; }
    void SetTextMarginLeft(Integer Value) { FTextMarginLeft = Value; }
    Integer GetTextMarginRight() const { return FTextMarginRight; }
    void SetTextMarginRight(Integer Value) { FTextMarginRight = Value; }

    // A copy of this object and of every object it owns, owned by AOwner.
    TSeStyleObject* Clone(TComponent* AOwner) const;
    // This object or one it owns, at any depth, by name (any case); null.
    TSeStyleObject* FindObject(const String& AName);

protected:
    // Copies the metrics and links (not the owned objects).
    virtual void CopyFrom(const TSeStyleObject& Source);

private:
    Integer FTop = 0, FLeft = 0, FWidth = 0, FHeight = 0;
    Integer FMarginTop = 0, FMarginLeft = 0, FMarginBottom = 0, FMarginRight = 0;
    Integer FTextMarginTop = 0, FTextMarginLeft = 0, FTextMarginRight = 0;
};

// A part drawn from one rectangle of the atlas.
class TSeBitmapObject : public TSeStyleObject {
    VELMORA_CLASS_PUBLISHED(TSeBitmapObject, TSeStyleObject)
public:
    explicit TSeBitmapObject(TComponent* AOwner);
    TSeBitmapLink* GetBitmap() const { return FBitmap.get(); }

protected:
    void CopyFrom(const TSeStyleObject& Source) override;

private:
    std::unique_ptr<TSeBitmapLink> FBitmap;
};

// A part with a face for the active window beside its inactive one.
class TSeActiveBitmap : public TSeBitmapObject {
    VELMORA_CLASS_PUBLISHED(TSeActiveBitmap, TSeBitmapObject)
public:
    explicit TSeActiveBitmap(TComponent* AOwner);
    TSeBitmapLink* GetActiveBitmap() const { return FActiveBitmap.get(); }

protected:
    void CopyFrom(const TSeStyleObject& Source) override;

private:
    std::unique_ptr<TSeBitmapLink> FActiveBitmap;
};

// A title-bar button: its faces when pressed and under the mouse besides.
class TSeSystemButton : public TSeActiveBitmap {
    VELMORA_CLASS_PUBLISHED(TSeSystemButton, TSeActiveBitmap)
public:
    explicit TSeSystemButton(TComponent* AOwner);
    TSeBitmapLink* GetBitmapPressed() const { return FBitmapPressed.get(); }
    TSeBitmapLink* GetBitmapHot() const { return FBitmapHot.get(); }

protected:
    void CopyFrom(const TSeStyleObject& Source) override;

private:
    std::unique_ptr<TSeBitmapLink> FBitmapPressed;
    std::unique_ptr<TSeBitmapLink> FBitmapHot;
};

// A push button: normal, focused, hot, pressed and disabled faces.
class TSeButtonObject : public TSeBitmapObject {
    VELMORA_CLASS_PUBLISHED(TSeButtonObject, TSeBitmapObject)
public:
    explicit TSeButtonObject(TComponent* AOwner);
    TSeBitmapLink* GetBitmapFocused() const { return FBitmapFocused.get(); }
    TSeBitmapLink* GetBitmapHot() const { return FBitmapHot.get(); }
    TSeBitmapLink* GetBitmapPressed() const { return FBitmapPressed.get(); }
    TSeBitmapLink* GetBitmapDisabled() const { return FBitmapDisabled.get(); }

protected:
    void CopyFrom(const TSeStyleObject& Source) override;

private:
    std::unique_ptr<TSeBitmapLink> FBitmapFocused;
    std::unique_ptr<TSeBitmapLink> FBitmapHot;
    std::unique_ptr<TSeBitmapLink> FBitmapPressed;
    std::unique_ptr<TSeBitmapLink> FBitmapDisabled;
};

// A style's bitmaps (the atlas) and its top-level element objects; both
// lists own what they hold.
class TSeStyle : public TObject {
    VELMORA_CLASS_PUBLISHED(TSeStyle, TObject)
public:
    TSeStyle();
    ~TSeStyle() override;

    // Copies of Source's bitmaps and objects replace this style's.
    void Assign(const TSeStyle& Source);
    TObjectList* GetBitmaps() const { return FBitmaps.get(); }
    TObjectList* GetObjects() const { return FObjects.get(); }
    // An element object at any depth, by name; null when none.
    TSeStyleObject* FindObject(const String& Name) const;

private:
    std::unique_ptr<TObjectList> FBitmaps;
    std::unique_ptr<TObjectList> FObjects;
};

class TSeStyleSource : public TObject {
    VELMORA_CLASS_PUBLISHED(TSeStyleSource, TObject)
public:
    // Takes the clean copy; the live style starts as a copy of it.
    explicit TSeStyleSource(std::unique_ptr<TSeStyle> CleanCopy);
    ~TSeStyleSource() override;

    TSeStyle* GetCleanCopy() const { return FCleanCopy.get(); }
    // The style as drawn.
    TSeStyle* GetStyle() const { return FStyle.get(); }
    // Rebuilds the live style from the clean copy.
    void ResetStyle();

private:
    std::unique_ptr<TSeStyle> FCleanCopy;
    std::unique_ptr<TSeStyle> FStyle;
};

} // namespace velmora
