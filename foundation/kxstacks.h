// Two small stacks, of strings and of untyped pointers. Popping an empty
// stack answers an empty string or nil. The pointer stack never owns what
// its pointers point to.
#pragma once

#include "platform/rtl/object.h"
#include "platform/rtl/types.h"

#include <memory>

namespace velmora {

class TStringList;
class TList;

class TStackStr : public TObject {
    VELMORA_CLASS(TStackStr, TObject)
public:
    TStackStr();
    ~TStackStr() override;
    void push(const String& s);
    String pop();
    Integer count() const;

private:
    std::unique_ptr<TStringList> FList;
};

class TStackPtr : public TObject {
    VELMORA_CLASS(TStackPtr, TObject)
public:
    TStackPtr();
    ~TStackPtr() override;
    void push(Pointer p);
    Pointer pop();
    Integer count() const;

private:
    std::unique_ptr<TList> FList;
};

} // namespace velmora
