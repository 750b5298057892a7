// The base of every stored host object: counted, and tied to one session,
// whose journal, refusals and strings its interface facets use.
#pragma once

#include "hostsim/counted.h"

namespace vspl::sim {

class Session;

class Object : public Counted {
public:
    Session& session() const { return *session_; }

protected:
    explicit Object(Session& session) : session_(&session) {}
    ~Object() = default;

private:
    Session* session_;
};

}  // namespace vspl::sim
