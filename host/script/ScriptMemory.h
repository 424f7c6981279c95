#pragma once
#include <cstddef>

// The memory of one script heap, counted so that a page cannot take all of
// the process's. Past the limit an allocation made while script runs fails,
// and the interpreter, after collecting garbage, throws an error in script.
// Allocations for host work (a trap's host part, values pushed by the host)
// are counted but never refused: host code cannot unwind from a failure.
class ScriptMemory {
public:
    // Turns the limit on or off for its lifetime.
    class LimitScope {
    public:
        LimitScope(ScriptMemory& memory, bool enforced) : memory_(memory), previous_(memory.enforced_)
        {
            memory_.enforced_ = enforced;
        }
        ~LimitScope() { memory_.enforced_ = previous_; }
        LimitScope(const LimitScope&) = delete;
        LimitScope& operator=(const LimitScope&) = delete;

    private:
        ScriptMemory& memory_;
        bool previous_;
    };

    void setLimit(std::size_t bytes) { limit_ = bytes; }

    void* allocate(std::size_t size);
    // A null block allocates; size 0 releases the block and gives null.
    void* reallocate(void* block, std::size_t size);
    void release(void* block);

private:
    bool allows(std::size_t more) const { return !enforced_ || (more <= limit_ && used_ <= limit_ - more); }

    std::size_t limit_ = std::size_t{512} << 20;
    std::size_t used_ = 0;
    bool enforced_ = false;
};
