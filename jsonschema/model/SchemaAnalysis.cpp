#include "jsonschema/model/SchemaAnalysis.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/JSONEscape.h"
#include "json/JSONNode.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SchemaKeywordContext.h"
#include "jsonschema/model/SchemaPatternSearch.h"

namespace {

std::u16string PointerOf(const LJSONSchemaNode* node) {
  std::u16string pointer;
  if (node) node->BuildSchemaPointer(pointer);
  return pointer;
}

// What the final checks of one node gather from its context and its branches.
struct BranchDeclarations {
  std::map<std::u16string, std::u16string> properties;  // name -> pointer of its first schema
  std::set<std::u16string> patterns;
  std::set<std::u16string> required;
  uint32_t typeSet = 0;
  bool enumSeen = false;
  bool patternSeen = false;
  // Branch contexts are shared: a schema reached through many references
  // lends the same contexts to every path, so the branches form a graph whose
  // paths grow exponentially with chains of references. Collecting a branch
  // a second time can only find its property names declared already (the
  // findings of a duplicate declaration); a third time finds nothing new, as
  // the declarations only grow and each finding is recorded once. These sets
  // say how often a branch (with all below it) was collected, per kind of
  // walk (all branches, or the oneOf branches left out).
  std::set<const LJSONSchemaWalkContext*> collectedOnce[2];
  std::set<const LJSONSchemaWalkContext*> collectedTwice[2];
};

// The walk of one analysis: the reference checks call back into it.
class AnalysisWalk : public LJSONSchemaAnalysisCallbacks {
public:
  AnalysisWalk(LJSONSchemaIssueList& issues, LJSONSchemaIssueIndex& index)
      : issues_(issues), index_(index) {}

  void AnalyzeSchemaNode(LJSONSchemaNode* node, LJSONSchemaAnalysisRecords& records) override;
  void AddSchemaIssue(LJSONSchemaNode* node, int32_t code, const std::u16string& text,
                      const char16_t* keyword) override {
    ::AddSchemaIssue(node, code, text, keyword, issues_, index_);
  }

private:
  void CheckNodeByGroup(LJSONSchemaNode* node, const LJSONSchemaWalkContext& context,
                        bool schemaPosition, bool hasPattern);
  void RunFinalChecks(LJSONSchemaNode* node, const LJSONSchemaWalkContext& context,
                      const LJSONSchemaWalkStack& stack, bool inCombinator, bool hasIf);
  void CollectBranchDeclarations(const LJSONSchemaWalkContext& context,
                                 BranchDeclarations& declarations, bool allBranches);
  void CheckRequiredKeysDeclared(const LJSONSchemaNode* node,
                                 const std::set<std::u16string>& required,
                                 const std::map<std::u16string, std::u16string>& properties,
                                 const std::set<std::u16string>& patterns, bool branch);
  void ReportMissingSchemaType(const LJSONSchemaNode* node, const LJSONSchemaWalkContext& context);

  // What the children of a reference target added to the target's context:
  // the branch contexts of its combinator branches and the oneOf below mark.
  struct ChildrenSummary {
    std::vector<std::shared_ptr<const LJSONSchemaWalkContext>> branches;
    bool oneOfBelow = false;
  };
  void AnalyzeChildren(LJSONSchemaNode* node, LJSONSchemaAnalysisRecords& records,
                       bool schemaPosition, bool hasRef, bool inherited);

  LJSONSchemaIssueList& issues_;
  LJSONSchemaIssueIndex& index_;
  // A schema that many references reach would otherwise have its subtree
  // walked once per path, which grows exponentially with chains of
  // references. Its children are walked the first time it is entered through
  // a reference; later entries reuse what they contributed.
  std::map<const LJSONSchemaNode*, ChildrenSummary> summaries_;
};

bool EnteredThroughReference(const LJSONSchemaWalkStack& stack, const LJSONSchemaNode* node) {
  if (stack.empty()) return false;
  const LJSONSchemaWalkContext& top = stack.back();
  return top.referenceFollowed && !top.referenceTargets.empty() &&
         top.referenceTargets.back() == node;
}

void AnalysisWalk::AnalyzeSchemaNode(LJSONSchemaNode* node, LJSONSchemaAnalysisRecords& records) {
  if (!node) return;
  LJSONSchemaWalkStack& stack = records.walkStack;

  // The context lives on the heap: the walk recurses once per nesting level
  // and worker threads have small stacks.
  auto contextHolder = std::make_unique<LJSONSchemaWalkContext>();
  LJSONSchemaWalkContext& context = *contextHolder;
  SetWalkContextFlags(node, context, node->GetParent());
  const bool inherited = EnteredThroughReference(stack, node);
  if (!stack.empty()) {
    if (inherited) {
      context = stack.back();
      context.inherited = true;
    } else {
      context.draft = stack.back().draft;
    }
  }
  const bool schemaPosition = node->IsSchemaPosition();
  const int32_t group = node->GetKeywordGroup();

  if (group == kSchemaGroupNone && context.underDefinitions) records.definitionsSet.insert(node);

  if (schemaPosition) {
    FillSchemaKeywordContext(node, context, stack, false);
    for (LJSONSchemaNode* child : node->GetChildren())
      if (child->GetKeywordGroup() == kSchemaGroupNone)
        AddSchemaIssue(child, kSchemaIssueUnknownKeyword,
                       u"Unknown keyword \"" + child->GetName() + u"\" at schema level.", nullptr);
  }

  context.hasNot = node->GetNotGroup() != nullptr;
  context.hasEnum = node->GetEnumGroup() != nullptr;
  const bool hasPattern = schemaPosition && node->HasKeyword(u"pattern");
  context.patternSet = hasPattern;
  const bool inCombinator = schemaPosition && IsInCombinatorContext(node, context);

  bool hasIf = false;
  if (context.draft >= kSchemaDraft07) {
    hasIf = node->FindGroup(kSchemaGroupIf) != nullptr;
    if (hasIf && !node->FindGroup(kSchemaGroupThen) && !node->FindGroup(kSchemaGroupElse))
      AddSchemaIssue(node, kSchemaIssueIfWithoutThenElse,
                     u"Missing \"then\" and \"else\" schemas for \"if\" node. Both are optional, "
                     u"but \"if\" has no effect during validation.",
                     nullptr);
  }

  CheckNodeByGroup(node, context, schemaPosition, hasPattern);

  // The context waits on the stack while references and children are
  // analysed, and is taken back afterwards: it can move there and back.
  if (schemaPosition) stack.push_back(std::move(context));

  if (group != kSchemaGroupEnum && group != kSchemaGroupRequired) {
    const bool hasRef = CheckSchemaReferences(node, records);
    AnalyzeChildren(node, records, schemaPosition, hasRef, inherited);
  }
  if (!schemaPosition) return;

  context = std::move(stack.back());
  stack.pop_back();
  if (!stack.empty()) {
    // What the target's analysis gathered flows back to the referring schema.
    if (context.referenceFollowed && !context.referenceTargets.empty() &&
        context.referenceTargets.back() == node)
      stack.back() = context;
    if (inCombinator && !inherited)
      stack.back().branchContexts.push_back(
          std::make_shared<const LJSONSchemaWalkContext>(context));
    LJSONSchemaWalkContext& top = stack.back();
    top.oneOfBelow = top.oneOfBelow || context.oneOfBelow || context.underOneOf;
  }

  // allOf and anyOf branches are judged together with the schema holding them,
  // a schema holding oneOf through its branches.
  if (inCombinator && !context.underOneOf) return;
  if (context.oneOfBelow || inherited) return;
  if (IsSchemaNodeVisited(node, kSchemaIssueRecursiveReference, index_)) return;
  RunFinalChecks(node, context, stack, inCombinator, hasIf);
}

void AnalysisWalk::AnalyzeChildren(LJSONSchemaNode* node, LJSONSchemaAnalysisRecords& records,
                                   bool schemaPosition, bool hasRef, bool inherited) {
  LJSONSchemaWalkStack& stack = records.walkStack;
  if (!inherited || !schemaPosition || stack.empty()) {
    CheckRefSiblingKeywords(node, records, schemaPosition, hasRef);
    return;
  }
  const size_t top = stack.size() - 1;
  auto known = summaries_.find(node);
  if (known != summaries_.end()) {
    // The findings of the subtree are recorded already.
    LJSONSchemaWalkContext& context = stack[top];
    context.branchContexts.insert(context.branchContexts.end(), known->second.branches.begin(),
                                  known->second.branches.end());
    context.oneOfBelow = context.oneOfBelow || known->second.oneOfBelow;
    return;
  }
  // Record what the children contribute, apart from what the context held.
  const size_t branchesBefore = stack[top].branchContexts.size();
  const bool oneOfBelowBefore = stack[top].oneOfBelow;
  stack[top].oneOfBelow = false;
  CheckRefSiblingKeywords(node, records, schemaPosition, hasRef);
  if (top >= stack.size()) return;
  LJSONSchemaWalkContext& context = stack[top];
  ChildrenSummary summary;
  if (context.branchContexts.size() >= branchesBefore)
    summary.branches.assign(context.branchContexts.begin() + branchesBefore,
                            context.branchContexts.end());
  summary.oneOfBelow = context.oneOfBelow;
  context.oneOfBelow = context.oneOfBelow || oneOfBelowBefore;
  summaries_.emplace(node, std::move(summary));
}

void AnalysisWalk::CheckNodeByGroup(LJSONSchemaNode* node, const LJSONSchemaWalkContext& context,
                                    bool schemaPosition, bool hasPattern) {
  const int32_t draft = context.draft;
  switch (node->GetKeywordGroup()) {
    case kSchemaGroupNone:
    case kSchemaGroupItems:
    case kSchemaGroupAdditionalProperties:
    case kSchemaGroupAdditionalItems:
    case kSchemaGroupPropertyNames:
    case kSchemaGroupContains: {
      std::u16string text;
      if (schemaPosition) {
        if (hasPattern && node->GetKeywordValue(u"pattern", text) && text.empty())
          AddSchemaIssue(node, kSchemaIssueEmptyPattern,
                         u"\"pattern\" field is empty. This would only allow empty strings as "
                         u"value.",
                         u"pattern");
        const std::vector<std::u16string>& unknown = node->GetUnknownTypeNames();
        if (!unknown.empty()) {
          std::u16string message = u"Unknown type specifier(s):";
          // The names as the document means them, not in their JSON escapes.
          for (std::u16string name : unknown) {
            int decoded = 0;
            UnescapeJSONString(name, decoded);
            message += u" " + name + u",";
          }
          while (!message.empty() && message.back() == u',') message.pop_back();
          AddSchemaIssue(node, kSchemaIssueUnknownType, message, u"type");
        }
        if (draft >= kSchemaDraft2019 && node->GetKeywordValue(u"$recursiveRef", text) &&
            text != u"#")
          AddSchemaIssue(node, kSchemaIssueRecursiveRefNotHash,
                         u"\"$recursiveRef\" value is not \"#\" and will be ignored during "
                         u"validation.",
                         u"$recursiveRef");
      }
      if (draft >= kSchemaDraft2019 && node->GetKeywordGroup() == kSchemaGroupNone) {
        const int32_t kind = node->GetJSONKind();
        // A boolean member is a boolean schema: acceptable like an object.
        const bool booleanValue =
            kind == kJSONNodeKindValue && (node->GetValueSubtype() == kJSONValueBoolean ||
                                           node->GetTypeFlags() == kSchemaTypeBoolean);
        if (context.underDependentSchemas &&
            (kind == kJSONNodeKindArray || (kind == kJSONNodeKindValue && !booleanValue)))
          AddSchemaIssue(node, kSchemaIssueBadDependentSchema,
                         u"Properties of dependentSchemas must be of type object or boolean to be "
                         u"applied during validation as schema.",
                         nullptr);
        if (context.underDependentRequired && kind != kJSONNodeKindArray)
          AddSchemaIssue(node, kSchemaIssueBadDependentRequired,
                         u"Properties of dependentRequired must be of type array.", nullptr);
      }
      break;
    }
    case kSchemaGroupRequired:
      if (node->GetChildCount() == 0 && draft == kSchemaDraft04)
        AddSchemaIssue(node, kSchemaIssueEmptyRequired,
                       u"\"required\" array is empty. The array should have at least one string "
                       u"item.",
                       nullptr);
      break;
    case kSchemaGroupNot:
      if (node->GetChildCount() == 0 && node->GetKeywordCount() == 0 &&
          node->GetValueSubtype() != kJSONValueBoolean)
        AddSchemaIssue(node, kSchemaIssueEmptyNot,
                       u"\"not\" schema is empty. An empty \"not\" can never be valid.", nullptr);
      break;
    default:
      break;
  }
}

// A fresh context holding only the constraints defined in `source`: enough
// for the merge and the limit checks, without copying names and branches.
LJSONSchemaWalkContext ConstraintsOf(const LJSONSchemaWalkContext& source) {
  LJSONSchemaWalkContext constraints;
  std::set<int32_t> none;
  constraints.MergeConstraints(source, none);
  return constraints;
}

void AnalysisWalk::RunFinalChecks(LJSONSchemaNode* node, const LJSONSchemaWalkContext& context,
                                  const LJSONSchemaWalkStack& stack, bool inCombinator,
                                  bool hasIf) {
  BranchDeclarations declarations;
  CollectBranchDeclarations(context, declarations, true);
  LJSONSchemaWalkContext merged = ConstraintsOf(context);
  std::set<int32_t> conflicts;
  const LJSONSchemaWalkContext* origin = &context;
  if (inCombinator) {
    // The chain of enclosing schemas, up to the first that is no branch.
    for (size_t i = stack.size(); i > 0; --i) {
      const LJSONSchemaWalkContext& outer = stack[i - 1];
      CollectBranchDeclarations(outer, declarations, false);
      LJSONSchemaWalkContext combined = ConstraintsOf(outer);
      combined.MergeConstraints(merged, conflicts);
      merged = std::move(combined);
      origin = &outer;
      if (!IsInCombinatorContext(nullptr, outer)) break;
    }
  }

  if (!conflicts.empty() && origin->schemaNode) {
    std::u16string message = u"Multiple definitions of schema field(s):";
    for (int32_t index : conflicts) message += u" " + ConstraintKeywordName(index) + u",";
    while (!message.empty() && message.back() == u',') message.pop_back();
    message += u"\nSchema branch origin: " + PointerOf(origin->schemaNode);
    AddSchemaIssue(node, kSchemaIssueMultipleDefinitions, message, nullptr);
  }
  if (merged.minimumSet && merged.maximumSet && merged.minimum > merged.maximum)
    AddSchemaIssue(node, kSchemaIssueMaximumBelowMinimum,
                   u"Field \"maximum\" is less than \"minimum\".", u"maximum");
  if (merged.minLength >= 0 && merged.maxLength >= 0 && merged.minLength > merged.maxLength)
    AddSchemaIssue(node, kSchemaIssueMaxLengthBelowMinLength,
                   u"Field \"maxLength\" is less than \"minLength\".", u"maxLength");
  if (merged.minItems >= 0 && merged.maxItems >= 0 && merged.minItems > merged.maxItems)
    AddSchemaIssue(node, kSchemaIssueMaxItemsBelowMinItems,
                   u"Field \"maxItems\" is less than \"minItems\".", u"maxItems");
  if (merged.minContains >= 0 && merged.maxContains >= 0 && merged.minContains > merged.maxContains)
    AddSchemaIssue(node, kSchemaIssueMaxContainsBelowMinContains,
                   u"Field \"maxContains\" is less than \"minContains\".", u"maxContains");
  const bool arrayFields = merged.minItems >= 0 || merged.maxItems >= 0 ||
                           merged.additionalItemsSet || merged.uniqueItemsSet ||
                           merged.minContains >= 0 || merged.maxContains >= 0;
  if ((declarations.typeSet & kSchemaTypeArray) == 0 && arrayFields)
    AddSchemaIssue(node, kSchemaIssueArrayFieldsWithoutArrayType,
                   u"The schema branch defines array fields but no array type is set.", nullptr);
  if (!IsSchemaNodeVisited(node, kSchemaIssueRequiredNotDeclared, index_))
    CheckRequiredKeysDeclared(node, declarations.required, declarations.properties,
                              declarations.patterns, context.underOneOf);
  if (!context.emptySchema && !node->GetNotGroup() && !context.underDefinitions &&
      !declarations.enumSeen && !declarations.patternSeen && declarations.typeSet == 0 && !hasIf)
    ReportMissingSchemaType(node, context);
}

void AnalysisWalk::CollectBranchDeclarations(const LJSONSchemaWalkContext& context,
                                             BranchDeclarations& declarations, bool allBranches) {
  // Branches nest as deep as the schema does: walk them with a stack, in the
  // order a recursive walk would take.
  std::set<const LJSONSchemaWalkContext*>& once = declarations.collectedOnce[allBranches];
  std::set<const LJSONSchemaWalkContext*>& twice = declarations.collectedTwice[allBranches];
  std::vector<const LJSONSchemaWalkContext*> pending{&context};
  while (!pending.empty()) {
    const LJSONSchemaWalkContext& branch = *pending.back();
    pending.pop_back();
    // A depth-first walk finishes all below a branch before it can meet the
    // branch again, so marking it here is marking the whole of it.
    if (twice.count(&branch)) continue;
    if (!once.insert(&branch).second) twice.insert(&branch);
    std::u16string pointer = PointerOf(branch.schemaNode);
    if (pointer.empty()) pointer = u"/";
    for (const std::u16string& name : branch.propertyNames) {
      auto found = declarations.properties.find(name);
      if (found != declarations.properties.end()) {
        if (branch.schemaNode)
          AddSchemaIssue(branch.schemaNode, kSchemaIssueDuplicateProperty,
                         u"Multiple definitions of property in schema branch: \"" + name +
                             u"\"\nAlready defined at: " + found->second,
                         nullptr);
      } else {
        declarations.properties.emplace(name, pointer);
      }
    }
    declarations.patterns.insert(branch.patternPropertyNames.begin(),
                                 branch.patternPropertyNames.end());
    declarations.required.insert(branch.requiredNames.begin(), branch.requiredNames.end());
    if (branch.typeSet != 0 && (branch.typeSet & kSchemaTypeAny) == 0) {
      declarations.typeSet &= ~static_cast<uint32_t>(kSchemaTypeAny);
      declarations.typeSet |= branch.typeSet;
    }
    if (!declarations.enumSeen) declarations.enumSeen = branch.hasEnum;
    if (!declarations.patternSeen) declarations.patternSeen = branch.patternSet;
    for (size_t i = branch.branchContexts.size(); i > 0; --i) {
      const LJSONSchemaWalkContext& below = *branch.branchContexts[i - 1];
      if (allBranches || !below.underOneOf) pending.push_back(&below);
    }
  }
}

void AnalysisWalk::CheckRequiredKeysDeclared(
    const LJSONSchemaNode* node, const std::set<std::u16string>& required,
    const std::map<std::u16string, std::u16string>& properties,
    const std::set<std::u16string>& patterns, bool branch) {
  std::vector<std::u16string> missing;
  for (const std::u16string& name : required)
    if (!properties.count(name)) missing.push_back(name);
  if (missing.empty()) return;
  // Patterns are taken as the tree stores them, escape sequences undecoded.
  for (const std::u16string& pattern : patterns) {
    const LSchemaPatternSearch search(pattern);
    if (!search.IsValid()) continue;
    std::erase_if(missing, [&](const std::u16string& name) {
      size_t start = 0, length = 0;
      return search.Search(name, start, length) && length == name.size();
    });
  }
  if (missing.empty()) return;
  std::u16string message = u"Required key(s)";
  for (const std::u16string& name : missing) message += u" \"" + name + u"\",";
  while (!message.empty() && message.back() == u',') message.pop_back();
  message += u" not found in named properties";
  if (!patterns.empty()) message += u" or patternProperties";
  message += branch ? u" at this schema branch." : u".";
  AddSchemaIssue(const_cast<LJSONSchemaNode*>(node), kSchemaIssueRequiredNotDeclared, message,
                 nullptr);
}

void AnalysisWalk::ReportMissingSchemaType(const LJSONSchemaNode* node,
                                           const LJSONSchemaWalkContext& context) {
  if (IsSchemaNodeVisited(node, kSchemaIssueMissingType, index_) || node->GetDefaultGroup() ||
      node->GetEnumGroup())
    return;
  index_.emplace(node, kSchemaIssueMissingType);
  LJSONSchemaIssue issue;
  issue.code = kSchemaIssueMissingType;
  issue.message = u"No type specified for schema level and no \"enum\" keyword is found";
  if (context.referenceFollowed) {
    issue.message += u" in reference.";
    if (!context.referencingNodes.empty()) {
      const LJSONSchemaNode* referring = context.referencingNodes.front();
      issue.schemaPath = referring->GetRootSchemaPath();
      issue.schemaPointer = PointerOf(referring);
    }
  } else {
    issue.message += u".";
    issue.schemaPath = node->GetRootSchemaPath();
    issue.schemaPointer = PointerOf(node);
  }
  if (node->GetKeywordGroup() == kSchemaGroupAdditionalProperties)
    issue.message += u" An \"additionalProperties\" schema is not a sub-schema of the parent node.";
  issues_.push_back(std::move(issue));
}

}  // namespace

bool IsSchemaNodeVisited(const LJSONSchemaNode* node, int32_t code,
                         const LJSONSchemaIssueIndex& index) {
  return index.count({node, code}) != 0;
}

void AddSchemaIssue(const LJSONSchemaNode* node, int32_t code, const std::u16string& message,
                    const char16_t* keyword, LJSONSchemaIssueList& issues,
                    LJSONSchemaIssueIndex& index) {
  if (!index.emplace(node, code).second) return;
  LJSONSchemaIssue issue;
  issue.code = code;
  issue.message = message;
  if (node) {
    issue.schemaPath = node->GetRootSchemaPath();
    node->BuildSchemaPointer(issue.schemaPointer);
  }
  if (keyword && *keyword) issue.schemaPointer += u"/" + std::u16string(keyword);
  if (issue.schemaPointer.empty()) issue.schemaPointer = u"/";
  issues.push_back(std::move(issue));
}

void AnalyzeSchemaNode(LJSONSchemaNode* node, LJSONSchemaAnalysisRecords& records,
                       LJSONSchemaIssueList& issues, LJSONSchemaIssueIndex& index) {
  AnalysisWalk walk(issues, index);
  LJSONSchemaAnalysisCallbacks* saved = records.callbacks;
  records.callbacks = &walk;
  walk.AnalyzeSchemaNode(node, records);
  records.callbacks = saved;
}
