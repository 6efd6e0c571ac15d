// Collection bases whose descendants offer interfaces, and the interfaces
// through which the design-time collection editor drives the navigator's
// buttons and similar item lists.
//
// Interface references never free anything: QueryInterface hands out the
// object's interface, _AddRef answers 1 and _Release 0, and the object lives
// as long as its owner keeps it (an item, as long as its collection).
#pragma once

#include "platform/classes/collection.h"
#include "platform/rtl/types.h"

#include <functional>

namespace velmora {

class IkxCollection;
class IkxCollectionItem;

// An item whose display name changed / an item that was selected.
using TkxUpdateNameEvent = std::function<void(IkxCollectionItem* Item)>;
using TkxSelectionMethod = std::function<void(IkxCollectionItem* Item)>;

class IkxCollection {
public:
    // {D4CC0380-0B8D-11D2-A5AC-00104B216B5B}
    static constexpr TGUID IID{0xD4CC0380, 0x0B8D, 0x11D2, {0xA5, 0xAC, 0x00, 0x10, 0x4B, 0x21, 0x6B, 0x5B}};
    virtual Integer GetCount() const = 0;
    virtual IkxCollectionItem* GetItem(Integer Index) = 0;
    virtual IkxCollectionItem* Add() = 0;
    virtual void BeginUpdate() = 0;
    virtual void Clear() = 0;
    virtual void EndUpdate() = 0;
    virtual void SetDesigner(TObject* Control) = 0;

protected:
    virtual ~IkxCollection() = default;
};

class IkxCollectionItem {
public:
    // {D4CC0381-0B8D-11D2-A5AC-00104B216B5B}
    static constexpr TGUID IID{0xD4CC0381, 0x0B8D, 0x11D2, {0xA5, 0xAC, 0x00, 0x10, 0x4B, 0x21, 0x6B, 0x5B}};
    virtual IkxCollection* GetCollection() = 0;
    virtual String GetDisplayName() const = 0;
    virtual Integer GetIndex() const = 0;
    // The object behind the item.
    virtual TPersistent* GetInstance() = 0;
    virtual void SetIndex(Integer Index) = 0;
    virtual void SetOnUpdateName(const TkxUpdateNameEvent& Event) = 0;
    virtual void SetSelectionMethod(const TkxSelectionMethod& Method) = 0;

protected:
    virtual ~IkxCollectionItem() = default;
};

class IkxNavButtons {
public:
    // {BCDB6D20-2D56-11D2-A5AC-00104B216B5B}
    static constexpr TGUID IID{0xBCDB6D20, 0x2D56, 0x11D2, {0xA5, 0xAC, 0x00, 0x10, 0x4B, 0x21, 0x6B, 0x5B}};
    // Adds the navigator's dialog buttons.
    virtual void AddVelmoraDialogs() = 0;

protected:
    virtual ~IkxNavButtons() = default;
};

// S_OK and the interface in Obj when Self implements the interface IID
// names (one of the three above); E_NOINTERFACE and nil otherwise.
HRESULT kxQueryInterface(TObject* Self, const TGUID& IID, void*& Obj);

class TkxCollection : public TCollection {
    VELMORA_CLASS(TkxCollection, TCollection)
public:
    using TCollection::TCollection;

    HRESULT QueryInterface(const TGUID& IID, void*& Obj) { return kxQueryInterface(this, IID, Obj); }
    Integer _AddRef() { return 1; }
    Integer _Release() { return 0; }
};

class TkxCollectionItem : public TCollectionItem {
    VELMORA_CLASS(TkxCollectionItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;

    HRESULT QueryInterface(const TGUID& IID, void*& Obj) { return kxQueryInterface(this, IID, Obj); }
    Integer _AddRef() { return 1; }
    Integer _Release() { return 0; }
};

} // namespace velmora
