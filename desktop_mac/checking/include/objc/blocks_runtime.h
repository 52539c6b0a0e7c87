// For the type check only. GNUstep's headers expect the blocks runtime's header, which Debian's GNU
// runtime does not ship; these are the declarations of <Block.h>.
#pragma once
#ifdef __cplusplus
extern "C" {
#endif
void* _Block_copy(const void* aBlock);
void _Block_release(const void* aBlock);
#ifdef __cplusplus
}
#endif
#define Block_copy(...) ((__typeof(__VA_ARGS__))_Block_copy((const void*)(__VA_ARGS__)))
#define Block_release(...) _Block_release((const void*)(__VA_ARGS__))
