#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Edit {

struct Group;

// Numbers the groups while one file or one object list is written or read, so that group numbers
// are unique within it: groups get 1, 2, 3, ... in the order they are first met, and a number read
// names one new group however often it is met.
// Threads: whoever writes or reads the file.
class GroupNumbering {
 public:
  GroupNumbering() = default;

  // The group's number, the next one the first time the group is met.
  uint32_t numberOf(const Group& group);
  // The group of the number, a new empty group the first time the number is met.
  const std::shared_ptr<Group>& groupOf(uint32_t number);

 private:
  std::unordered_map<const Group*, uint32_t> numbers_;
  std::unordered_map<uint32_t, std::shared_ptr<Group>> groups_;
  uint32_t next_ = 1;
};

}  // namespace Edit
