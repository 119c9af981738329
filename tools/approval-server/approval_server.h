#pragma once
// The simulated approval server's answers: plain request frame in, plain
// response frame out. Balances change as payments are approved and cancelled.
#include <string>
#include <string_view>
#include <vector>

#include "scenario.h"

namespace morvalen::tools {

class ApprovalServer {
 public:
  explicit ApprovalServer(Scenario scenario) : scenario_(std::move(scenario)) {}

  // The response frame ("0" + character count of the body + body) to a request frame.
  std::string Handle(std::string_view request);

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
  int approval_sequence_ = 0;
};

}  // namespace morvalen::tools
