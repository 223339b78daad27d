#pragma once

// Every frame the game allocates and frees several full-screen pictures (a few
// MB each). By default the C library maps and unmaps such blocks each time,
// paying page faults and zeroing on every frame; keeping them in the heap
// instead saves about a quarter of a play pass. Call once, before the game.
void keep_large_blocks_in_heap();
