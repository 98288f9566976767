#pragma once
// `tarrow-backend admin COMMAND …`: the operators' commands, on the same database as the
// server (which may be running meanwhile): set-version, add-mail, add-codes, suspend,
// reinstate, show, outbox, ledger, gains. Exit codes: 0 done, 2 usage error, 1 failure.
#include <ostream>
#include <string>
#include <vector>

namespace tarrow::backend {

class AdminCli {
 public:
  AdminCli(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  /// `args` are the words after "admin"; `database` is used unless --db names another.
  int run(const std::vector<std::string>& args, const std::string& database);

 private:
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace tarrow::backend
