// The filter expression compiler: a filter text of the pack's grammar (a
// field compared with a constant, joined by AND and OR, with parentheses)
// becomes the engine's filter expression, which an engine table installs on
// its cursor so that the engine skips the records that fail it. Also the
// install and removal of record-filter callbacks for every engine dataset.
//
// A text the compiler cannot read whole (a name or constant longer than 64
// characters, an expression too large for the buffer, text left over after
// a complete expression) is refused: nothing is installed and the calls
// answer False. Only one compile runs at a time (the main thread).
#pragma once

#include "platform/dbengine/dbiapi.h"
#include "platform/dbengine/dbtables.h"

namespace velmora {

enum TNodeType { Relational, Logical, Arithmetic, Variable };
enum TDataType { dtUnknown, dtString, dtFloat, dtDateTime, dtDate, dtTime, dtBoolean, dtInteger, dtBCD, dtSmallInt };

// One node of the expression tree; it owns its children.
class TNode : public TObject {
    VELMORA_CLASS(TNode, TObject)
public:
    TNode(TNodeType a_NodeType, const String& a_nodeOperator, TNode* a_child1, TNode* a_child2,
          TDataType a_dataType = dtUnknown);
    ~TNode() override;
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;

    TNodeType nodeType;
    // Leaves only: dtUnknown makes the leaf a field reference.
    TDataType dataType = dtUnknown;
    // Decimals of the BCD field a constant is compared with.
    Cardinal bcdSize = 0;
    // The operator, or the leaf's text (at most 64 characters).
    String nodeOperator;
    // Offset in the node area once written.
    Integer nodeOffset = 0;
    TNode* child1 = nullptr;
    TNode* child2 = nullptr;

    // The node and all its descendants.
    Integer nodeCount() const;
    // Writes the subtree in post-order into the buffer of the compile in
    // progress.
    void traverse();
    void addBinaryNode(Integer a_operation);
    void addFieldNode(const String& fieldName);
    void addConstantStringNode(const String& constantValue);
    void addConstantFloatNode(const String& constantValue);
    void addConstantBCDNode(const String& constantValue, TDataType ADataType, Cardinal bcdSize);
    void addConstantIntegerNode(const String& constantValue);
    void addConstantSmallIntNode(const String& constantValue);
    void addConstantDateTimeNode(const String& constantValue);
    void addConstantDateNode(const String& constantValue);
    void addConstantTimeNode(const String& constantValue);
    void addConstantBooleanNode(const String& constantValue);
};

// Compiles Text against the fields of Table (which must be open, or
// opening) into an engine filter expression; False when the text does not
// parse, names a field the table lacks on the left of an operator (after
// the warning "Field not found in Table. "), or does not fit. A constant
// that cannot be converted to its field's type raises EConvertError.
Boolean kxCompileFilter(const String& Text, TTable* Table, TBytes& Buffer);

// Compiles and installs Text as the table's one compiled filter, replacing
// the filter held in Filter; an empty text removes it. An inactive table
// without Force only clears the handle (the text applies at the next open).
// A text that fails to compile leaves the filter installed before and its
// handle as they were.
Boolean kxSetFilter(const String& Text, TTable* Table, hDBIFilter& Filter, Boolean Force);
// Compiles and installs Text as a further filter and moves the table to its
// first record.
Boolean kxAddFilter(const String& Text, TTable* Table, hDBIFilter& Filter);
// Deactivates and drops the filter held in Filter and clears the handle.
void kxRemoveFilter(TBDEDataSet* DataSet, hDBIFilter& Filter);
// Replaces the record-filter callback held in Filter; a nil callback only
// removes it. The callback gets the dataset as client data.
Boolean kxSetFilterFunction(pfGENFilter Callback, TBDEDataSet* DataSet, hDBIFilter& Filter);

} // namespace velmora
