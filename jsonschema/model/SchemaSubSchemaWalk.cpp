/*
 * Walks a schema tree depth first, lists the pointer of each schema position under its document's
 * location, and carries a context per open schema on the walk stack.
 * LJSONSchemaNode::WalkSubSchemas installs a walker as the callback object, so that
 * WalkReferencedSchemas can re-enter the same walk for a reference target. A schema pushes its
 * context, follows its references, walks its children, then pops the context and passes what it
 * gathered to the enclosing one. Pushes and pops must stay paired, also when a listener stops the
 * walk.
 */
#include "jsonschema/model/SchemaSubSchemaWalk.h"

#include <memory>
#include <set>
#include <utility>

#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SchemaKeywordContext.h"
#include "jsonschema/model/SchemaReferenceChecks.h"

namespace {

// True only for the very target that the top context is following, as marked by FollowReference;
// the nodes below that target are entered as ordinary children.
bool EnteredThroughReference(const LJSONSchemaWalkStack& stack, const LJSONSchemaNode* node) {
  if (stack.empty()) return false;
  const LJSONSchemaWalkContext& top = stack.back();
  return top.referenceFollowed && !top.referenceTargets.empty() &&
         top.referenceTargets.back() == node;
}

// The recursive walk; also the reference follower's way back into the walk.
class SubSchemaWalker : public LJSONSchemaSubSchemaWalkCallbacks {
public:
  SubSchemaWalker(std::set<LJSONSchemaNode*>& visited, LJSONSchemaSubSchemaWalkListener* listener)
      : visited_(visited), listener_(listener) {}

  void WalkSubSchemas(LJSONSchemaNode* node, const std::u16string& location,
                      LJSONSchemaSubSchemaWalk& walk) override;

private:
  bool Stopped() const { return listener_ && listener_->stop; }

  std::set<LJSONSchemaNode*>& visited_;
  LJSONSchemaSubSchemaWalkListener* listener_;
};

void SubSchemaWalker::WalkSubSchemas(LJSONSchemaNode* node, const std::u16string& location,
                                     LJSONSchemaSubSchemaWalk& walk) {
  if (Stopped() || location.empty()) return;
  LJSONSchemaWalkStack& stack = walk.walkStack;

  // The context lives on the heap: the walk recurses once per nesting level
  // and worker threads have small stacks.
  auto contextHolder = std::make_unique<LJSONSchemaWalkContext>();
  LJSONSchemaWalkContext& context = *contextHolder;
  SetWalkContextFlags(node, context, node->GetParent());
  const bool inherited = EnteredThroughReference(stack, node);
  if (!stack.empty()) {
    // A reference target continues the referencing schema, so the whole context is taken over,
    // replacing the flags just set. Any other node takes only the draft.
    if (inherited) {
      context = stack.back();
      context.inherited = true;
    } else {
      context.draft = stack.back().draft;
    }
  }

  const bool schemaPosition = node->IsSchemaPosition();
  if (schemaPosition) {
    FillSchemaKeywordContext(node, context, stack, false);
    std::u16string pointer;
    node->BuildSchemaPointer(pointer);
    walk.pointerLists[location].insert(pointer);
    if (listener_) {
      listener_->OnSchemaPointer(location, pointer);
      // Nothing has been pushed yet, so returning here leaves the stack balanced.
      if (listener_->stop) return;
    }
  }
  // Set after the copy above, so that a reference target shows its own "not" and "enum" and not
  // those of the referencing schema.
  context.hasNot = node->GetNotGroup() != nullptr;
  context.hasEnum = node->GetEnumGroup() != nullptr;

  bool inCombinator = false;
  if (schemaPosition) {
    inCombinator = IsInCombinatorContext(node, context);
    // The context is taken back from the stack below, so it can move there.
    stack.push_back(std::move(context));
  }

  const int32_t group = node->GetKeywordGroup();
  // The entries of "enum" are values and those of "required" are names, so neither holds schemas
  // to walk.
  if (group != kSchemaGroupEnum && group != kSchemaGroupRequired) {
    const bool hasRef = WalkReferencedSchemas(node, walk, visited_);
    // Children are copied: nothing in the walk changes the tree, but the
    // list must stay valid whatever a listener does.
    const std::vector<LJSONSchemaNode*> children = node->GetChildren();
    for (LJSONSchemaNode* child : children) {
      // Leaves the loop rather than the method, because the context pushed above must still be
      // popped.
      if (Stopped()) break;
      if (schemaPosition) {
        const int32_t childGroup = child->GetKeywordGroup();
        if (childGroup == kSchemaGroupNone || childGroup == kSchemaGroupDefault ||
            childGroup == kSchemaGroupExamples || childGroup == kSchemaGroupConst)
          continue;
        // Drafts 04 to 07 ignore the siblings of "$ref".
        if (hasRef && !stack.empty() && stack.back().draft <= kSchemaDraft07) break;
      }
      WalkSubSchemas(child, location, walk);
    }
  }
  if (!schemaPosition) return;

  context = std::move(stack.back());
  stack.pop_back();
  // A reference target hands its whole context back to the referencing schema, so what was
  // gathered in the target counts there too.
  if (!stack.empty() && context.referenceFollowed && !context.referenceTargets.empty() &&
      context.referenceTargets.back() == node)
    stack.back() = context;
  if (inCombinator) {
    if (stack.empty()) return;
    // An inherited context has already gone up as a whole; the others are added as one branch of
    // the enclosing schema.
    if (!inherited)
      stack.back().branchContexts.push_back(
          std::make_shared<const LJSONSchemaWalkContext>(context));
  }
  // Carries the mark up level by level: a schema under "oneOf" sets it in its parent's context,
  // and that parent passes it on when it is popped.
  if (!stack.empty())
    stack.back().oneOfBelow = stack.back().oneOfBelow || context.oneOfBelow || context.underOneOf;
}

}  // namespace

void LJSONSchemaNode::WalkSubSchemas(const std::u16string& documentLocation,
                                     LJSONSchemaSubSchemaWalk& walk,
                                     std::set<LJSONSchemaNode*>& visitedTargets,
                                     LJSONSchemaSubSchemaWalkListener* listener) {
  SubSchemaWalker walker(visitedTargets, listener);
  LJSONSchemaSubSchemaWalkCallbacks* saved = walk.callbacks;
  // The walker is a local object, so the former callbacks must come back before it goes out of
  // scope.
  walk.callbacks = &walker;
  walker.WalkSubSchemas(this, documentLocation, walk);
  walk.callbacks = saved;
}
