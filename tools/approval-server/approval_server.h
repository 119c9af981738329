#pragma once
// The simulated approval server's answers: plain request frame in, plain
// response frame out. Balances change as payments are approved and cancelled.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "scenario.h"

namespace morvalen::tools {

class ApprovalServer {
 public:
  explicit ApprovalServer(Scenario scenario) : scenario_(std::move(scenario)) {}

  struct Reply {
    std::string frame;  // "0" + character count of the body + body
    Fault fault;        // what the host does to it on the wire (kNone: nothing)
  };
  // The reply to a request frame: the scenario's fault for its message type
  // is taken once per request, so a fault of the first N requests ends after
  // N. A rejection is already in the frame.
  Reply Respond(std::string_view request);
  // The response frame alone.
  std::string Handle(std::string_view request) { return Respond(request).frame; }

  const Scenario& scenario() const { return scenario_; }

 private:
  struct Approval {
    std::string approval_no, card;
    long amount = 0;
    bool cancelled = false;
  };

  std::string Login(std::string_view request, const std::string& forced_code);
  std::string Transaction(std::string_view request, const std::string& forced_code);
  std::string Approve(approval::TransactionFields& f, CardHolder& card);
  std::string Cancel(approval::TransactionFields& f, CardHolder& card);
  Approval* FindApproval(const approval::TransactionFields& f);
  std::string NextApprovalNo();

  Scenario scenario_;
  std::vector<Approval> approvals_;
  std::map<std::string, int> requests_;  // by message type, for faults of the first N
  int approval_sequence_ = 0;
};

}  // namespace morvalen::tools
