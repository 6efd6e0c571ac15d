// TPersistent: objects that can be assigned to one another and streamed.
#pragma once

#include "platform/rtl/object.h"

namespace velmora {

class TFiler;

class TPersistent : public TObject {
    VELMORA_CLASS(TPersistent, TObject)
public:
    // Copies Source into this object. Falls back on Source->AssignTo(this),
    // and raises EConvertError naming both classes when neither knows how.
    virtual void Assign(TPersistent* Source);
    // The dotted path of this object for the designer and for error texts.
    virtual String GetNamePath() const;

protected:
    virtual void AssignTo(TPersistent* Dest);
    // Lets a class write data that is not a published property.
    virtual void DefineProperties(TFiler* Filer);
    virtual TPersistent* GetOwner() const { return nullptr; }

    friend class TFiler;
    friend class TWriter;
    friend class TReader;

private:
    [[noreturn]] void AssignError(TPersistent* Source);
};

} // namespace velmora
