/*
 * Escapes parameter names and runs the group side of the parameter tree: groups hold shared
 * references to their members, record parents as weak pointers, and pass change notices upward
 * group by group.
 */
#include "ofParameter.h"

#include <sstream>

namespace {
const char kEscaped[] = {' ', '<', '>', '{', '}', '[', ']', ',', '(', ')', '/', '\\', '.'};
}

std::string ofAbstractParameter::escape(const std::string& text) const {
    std::string out = text;
    for (char& c : out) {
        // Each character is checked against the list; a match becomes '_' and the length never
        // changes.
        for (char e : kEscaped) {
            if (c == e) {
                c = '_';
                break;
            }
        }
    }
    return out;
}

// Unchecked: the caller must know this object is a group.
ofParameterGroup& ofAbstractParameter::castGroup() { return static_cast<ofParameterGroup&>(*this); }
const ofParameterGroup& ofAbstractParameter::castGroup() const {
    return static_cast<const ofParameterGroup&>(*this);
}

namespace of_detail {
void notifyGroupChanged(const std::shared_ptr<GroupData>& group, ofAbstractParameter& changed) {
    group->parameterChangedE.notify(changed);
    // Iterates a copy so listeners that add parents during the notice don't disturb the loop;
    // expired parents are skipped.
    auto parents = group->parents;
    for (auto& weak : parents) {
        if (auto parent = weak.lock()) notifyGroupChanged(parent, changed);
    }
}
}  // namespace of_detail

void ofParameterGroup::add(ofAbstractParameter& p) {
    // The stored reference shares p's value, so a change made through either one reaches this
    // group.
    auto ref = p.newReference();
    p.setParent(*this);
    obj_->parameters.push_back(std::move(ref));
}

ofAbstractParameter* ofParameterGroup::find(const std::string& name) {
    for (auto& p : obj_->parameters) {
        // Only the first match is returned; later members with the same name are not reachable
        // here.
        if (p->getName() == name) return p.get();
    }
    return nullptr;
}

std::string ofParameterGroup::getEscapedName() const {
    if (getName().empty()) return "group";
    return ofAbstractParameter::getEscapedName();
}

std::string ofParameterGroup::toString() const {
    std::ostringstream out;
    for (auto& p : obj_->parameters) out << p->getName() << ": " << p->toString() << "\n";
    return out.str();
}

// Held weakly, so a member never keeps its group alive.
void ofParameterGroup::setParent(ofParameterGroup& parent) { obj_->parents.push_back(parent.obj_); }
