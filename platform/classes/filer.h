// Form-file streaming: TWriter and TReader over the platform's binary
// component format, and the calls that write and read whole components.
//
// The format: the signature "TPF0", then a component: an optional prefix
// byte (0xF0 | flags, followed by the child position when ffChildPos), the
// class name and the component name as short strings, its properties (each a
// short-string name, dotted for sub-objects such as "Font.Name", then a
// tagged value), an end-of-list, its child components, an end-of-list.
// Values carry one of the TValueType tags below. Properties equal to their
// default, or whose stored rule says no, are not written.
//
// The text form of the same data (ObjectBinaryToText / ObjectTextToBinary,
// objtext.h) is what forms and test fixtures are written in.
#pragma once

#include "platform/classes/component.h"
#include "platform/rtl/streams.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TCollection;

// The value tags, with the platform's numbers.
enum TValueType : Byte {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5, // an 80-bit extended float
    vaString = 6,   // up to 255 bytes, length in one byte
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12, // 8-bit text, 32-bit length
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18, // UTF-16, 32-bit length in characters
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

// Prefix flags of a component in the stream.
enum TFilerFlag { ffInherited, ffChildPos, ffInline };
using TFilerFlags = TSet<TFilerFlag>;

class TFiler;
class TReader;
class TWriter;
using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

class TFiler : public TObject {
    VELMORA_CLASS(TFiler, TObject)
public:
    explicit TFiler(TStream* Stream);
    ~TFiler() override;

    // Data of a persistent object that is not a published property, written
    // under its own name: ReadData / WriteData run when the reader meets the
    // name, or when the writer is told HasData.
    virtual void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData,
                                bool HasData) = 0;
    // The same for raw bytes, stored as one binary value.
    virtual void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData,
                                      bool HasData) = 0;

    TComponent* GetRoot() const { return FRoot; }
    TComponent* GetLookupRoot() const { return FLookupRoot; }
    TStream* GetStream() const { return FStream; }
    // The component whose ancestor the data is compared with (inherited
    // forms); null when written in full.
    TPersistent* GetAncestor() const { return FAncestor; }

protected:
    TStream* FStream;
    TComponent* FRoot = nullptr;
    TComponent* FLookupRoot = nullptr;
    TPersistent* FAncestor = nullptr;
};

class TWriter : public TFiler {
    VELMORA_CLASS(TWriter, TFiler)
public:
    explicit TWriter(TStream* Stream);
    ~TWriter() override;

    void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override;
    void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData,
                              bool HasData) override;

    // The signature, then Root and the components it lists as children.
    void WriteRootComponent(TComponent* Root);
    void WriteSignature();
    void WriteComponent(TComponent* Component);
    // A component's header, properties and children (TComponent::WriteState).
    void WriteData(TComponent* Instance);
    void WriteProperties(TPersistent* Instance);
    void WriteCollection(TCollection* Value);

    // Values, each with its tag; integers take the smallest tag that holds them.
    void WriteListBegin();
    void WriteListEnd();
    void WriteInteger(Int64 Value);
    void WriteBoolean(bool Value);
    void WriteChar(Char Value);
    void WriteString(const String& Value);
    void WriteIdent(const String& Ident);
    void WriteFloat(double Value);
    void WriteSingle(Single Value);
    void WriteCurrency(Currency Value);
    void WriteDate(TDateTime Value);
    void WriteVariant(const Variant& Value);
    void WriteBinary(const Byte* Data, Integer Count);
    // A short string (no tag): class, component and property names.
    void WriteStr(const String& Value);
    void WriteValue(TValueType Value);
    // The flags byte before a component's class name (nothing when none).
    void WritePrefix(TFilerFlags Flags, Integer ChildPos);

private:
    void WritePropName(const String& Name);
    void WriteProperty(TPersistent* Instance, PPropInfo PropInfo);
    void WriteBuffer(const void* Data, Integer Count);
    // 8-bit text with its tag: vaString up to 255 bytes, vaLString beyond.
    void WriteByteString(const AnsiString& Bytes);
    String ReferenceName(TComponent* Component) const;

    String FPropPath;
};

// Resolves component names in references that the reading form does not own
// (another form or data module by its name); registered by the units that keep
// such roots (forms, data modules).
using TFindGlobalComponent = TComponent* (*)(const String& Name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc);
TComponent* FindGlobalComponent(const String& Name);
// Resolves the references still waiting for a root that was not there when
// their form was read; called when a new root (form, data module) exists.
void GlobalFixupReferences();

class TReader : public TFiler {
    VELMORA_CLASS(TReader, TFiler)
public:
    // Reads at most Size bytes from the stream's position (-1: to the end of
    // the stream); nothing past them is ever read.
    explicit TReader(TStream* Stream, Int64 Size = -1);
    ~TReader() override;

    void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData, bool HasData) override;
    void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData,
                              bool HasData) override;

    // Reads a root component: into Root when given, else a new instance of
    // the stream's class (found with FindClass). References are resolved and
    // Loaded is called on every component read. On failure every component
    // this read created is freed and the exception passes on (EReadError
    // naming the component and property for bad data).
    TComponent* ReadRootComponent(TComponent* Root);
    void ReadSignature();
    // A child component, created with the reader's owner (TComponent::ReadState
    // of its parent calls it through ReadData).
    TComponent* ReadComponent(TComponent* Component);
    // Properties and children of Instance (TComponent::ReadState).
    void ReadData(TComponent* Instance);
    void ReadProperty(TPersistent* AInstance);
    void ReadCollection(TCollection* Collection);

    TValueType NextValue();
    TValueType ReadValue();
    bool EndOfList();
    void ReadListBegin();
    void ReadListEnd();
    Int64 ReadInteger();
    Int64 ReadInt64() { return ReadInteger(); }
    bool ReadBoolean();
    Char ReadChar();
    String ReadString();
    String ReadIdent();
    double ReadFloat();
    Single ReadSingle();
    Currency ReadCurrency();
    TDateTime ReadDate();
    Variant ReadVariant();
    TBytes ReadBinary();
    String ReadStr();
    // Skips one value of any kind.
    void SkipValue();
    // The flags byte before a component's class name, when there is one.
    void ReadPrefix(TFilerFlags& Flags, Integer& ChildPos);

    // The component a child is read into (its GetChildParent) and the owner
    // it is created with.
    TComponent* GetParent() const { return FParent; }
    TComponent* GetOwner() const { return FOwner; }
    void SetOwner(TComponent* Value) { FOwner = Value; }
    void SetParent(TComponent* Value) { FParent = Value; }

private:
    struct TFixup;
    void ReadPropValue(TPersistent* Instance, PPropInfo PropInfo);
    void ReadBytes(void* Data, Int64 Count);
    void CheckAvailable(Int64 Count);
    // A fixed-width value as the stream holds it.
    template <class T> T ReadRaw() {
        T v{};
        ReadBytes(&v, sizeof v);
        return v;
    }
    // Count bytes as they stand, checked against the stream before room is
    // made for them.
    std::string ReadRawBytes(Int64 Count);
    void ResolveFixups();
    [[noreturn]] void PropValueError();

    Int64 FEnd;
    TComponent* FParent = nullptr;
    TComponent* FOwner = nullptr;
    String FPropName;
    std::vector<TComponent*> FLoaded;
    std::vector<TComponent*> FCreated;
    std::vector<TFixup> FFixups;
    TComponent* FCurrent = nullptr;
    Integer FDepth = 0;
};

// TStream.WriteComponent / ReadComponent: the whole component in the binary
// format. ReadComponent answers Instance, or the new component it made.
void WriteComponent(TStream* Stream, TComponent* Instance);
TComponent* ReadComponent(TStream* Stream, TComponent* Instance = nullptr);

// Form data kept as resources named by class (upper-cased class name, as the
// platform's form resources); the data is binary or the text form. The
// resource store of the platform supplies the finder.
using TComponentResourceFinder = std::function<bool(const String& ResName, TBytes& Data)>;
void SetComponentResourceFinder(TComponentResourceFinder Finder);
// Reads the named resource into Instance (EResNotFound when there is none).
TComponent* ReadComponentRes(const String& ResName, TComponent* Instance);
// Reads the resources of Instance's class and its ancestors below
// RootAncestor, ancestors first (how inherited forms load). Answers whether
// any was found.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);

namespace detail {
// Fixups waiting for a component that goes are dropped (TComponent calls it).
void RemoveFixupsOf(TComponent* Component);
// Tests start without references left waiting by earlier ones.
void ClearPendingFixups();
// The 80-bit extended format of vaExtended values.
void DoubleToExtended(double Value, Byte Out[10]);
double ExtendedToDouble(const Byte In[10]);
} // namespace detail

} // namespace velmora
