#pragma once
#include <cstdint>

// The bits of a node's state word.
namespace mdg::node_flags {

inline constexpr std::uint32_t kReadonly = 0x2;  // the node's own readonly MIP is true
inline constexpr std::uint32_t kValid = 0x4;     // the node's constraint holds
inline constexpr std::uint32_t kRelevant = 0x8;  // the node's own relevant MIP is true
inline constexpr std::uint32_t kRequired = 0x10;
inline constexpr std::uint32_t kRelevantInherited = 0x80;  // part of the default word only: inherited
                                                           // states are read from the ancestors
inline constexpr std::uint32_t kDispatchValueChanged = 0x200;
inline constexpr std::uint32_t kDispatchReadonly = 0x400;
inline constexpr std::uint32_t kDispatchValid = 0x800;
inline constexpr std::uint32_t kDispatchRelevant = 0x1000;
inline constexpr std::uint32_t kDispatchRequired = 0x2000;
inline constexpr std::uint32_t kMarkedAsChanged = 0x4000;

inline constexpr std::uint32_t kDispatchMask = 0x7E00;                                   // 0x200 to 0x4000
inline constexpr std::uint32_t kPlainDefault = kValid | kRelevant | kRelevantInherited;  // 140
// After a rebuild and its recalculation every node without a stored word
// announces its four MIP states once: 15500.
inline constexpr std::uint32_t kAnnouncingDefault =
    kPlainDefault | kDispatchReadonly | kDispatchValid | kDispatchRelevant | kDispatchRequired;

}  // namespace mdg::node_flags
