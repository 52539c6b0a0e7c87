// For the type check only. GNUstep's headers include the GNU runtime's <objc/runtime.h>, whose
// inline object_getClass() reads the object's class_pointer member; clang's Objective-C front
// end treats `id` as a builtin that has no such member. The inline definition is renamed out of
// the way and the function declared as the runtime exports it.
#include <objc/objc.h>
#define object_getClass(ignored) vantorel_gnu_object_getClass(struct objc_object* object)
#include_next <objc/runtime.h>
#undef object_getClass
extern "C" Class object_getClass(id object);
