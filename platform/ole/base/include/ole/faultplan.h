#pragma once
// The one shape of a platform layer's fault plan (sound, 3-D): while a plan is alive, the layer
// records every call made into it, in order, and a call the plan names returns the chosen code
// without doing its work. A layer derives its own plan type, which installs itself on
// construction; a plan made while another is alive stands in for it until it goes.
//
// Names are "Interface::Method" ("IDirectSound::CreateSoundBuffer") or bare function names
// ("A3dCreate"). A pattern without "::" also matches that method of any interface.

#include "ole/com.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ole::testing {

struct Call {
    std::string op;           // the call's name, as above
    std::vector<double> args; // its numeric arguments as passed (pointers left out), where recorded
};

inline bool CallMatches(std::string_view call, std::string_view pattern) {
    if (call == pattern)
        return true;
    if (pattern.find("::") != std::string_view::npos)
        return false;
    const auto sep = call.rfind("::");
    return sep != std::string_view::npos && call.substr(sep + 2) == pattern;
}

class FaultPlan {
public:
    FaultPlan(const FaultPlan&) = delete;
    FaultPlan& operator=(const FaultPlan&) = delete;
    virtual ~FaultPlan() {
        if (m_slot == this)
            m_slot = m_previous;
    }

    // Calls matching `pattern` return `code` instead of doing their work, once `after` of them
    // (counted from now) have gone through; `times` < 0 keeps failing.
    void Fail(std::string pattern, HRESULT code, int after = 0, int times = -1) {
        m_rules.push_back({std::move(pattern), code, after, times});
    }

    const std::vector<Call>& Calls() const { return m_calls; }
    // The call names in the order made.
    std::vector<std::string> Ops() const {
        std::vector<std::string> ops;
        for (const Call& c : m_calls)
            ops.push_back(c.op);
        return ops;
    }
    // Matching calls recorded so far.
    int Count(std::string_view pattern) const {
        int n = 0;
        for (const Call& c : m_calls)
            n += CallMatches(c.op, pattern) ? 1 : 0;
        return n;
    }
    // Index in Calls() of the first matching call, -1 if none.
    int IndexOf(std::string_view pattern) const {
        for (size_t i = 0; i < m_calls.size(); ++i)
            if (CallMatches(m_calls[i].op, pattern))
                return static_cast<int>(i);
        return -1;
    }
    void ClearCalls() { m_calls.clear(); }

    // Used by the layer: records the call; true (with the code) when the plan fails it.
    bool Check(std::string_view op, std::vector<double> args, HRESULT& code) {
        m_calls.push_back({std::string(op), std::move(args)});
        for (Rule& r : m_rules) {
            if (r.times == 0 || !CallMatches(op, r.pattern))
                continue;
            if (r.after > 0) {
                --r.after;
                continue;
            }
            if (r.times > 0)
                --r.times;
            code = r.code;
            return true;
        }
        return false;
    }

protected:
    // `slot` is the layer's current plan: this one takes it, and gives it back when it goes.
    explicit FaultPlan(FaultPlan*& slot) : m_slot(slot), m_previous(slot) { slot = this; }

private:
    struct Rule {
        std::string pattern;
        HRESULT code;
        int after;
        int times;
    };
    FaultPlan*& m_slot;
    FaultPlan* m_previous;
    std::vector<Rule> m_rules;
    std::vector<Call> m_calls;
};

} // namespace ole::testing
