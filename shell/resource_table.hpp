// Objects that pages create through commands (menus, images and the like), kept by id until a
// page closes them or the application exits. There is one table for the application, one per
// window and one per web view. Main thread only, as are the commands that fill them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vantorel {

using ResourceId = std::uint32_t;

// Anything a table can hold. Releasing it is its destructor's business.
class Resource {
 public:
  virtual ~Resource() = default;
  // A short name for diagnostics, e.g. "menu".
  virtual std::string name() const = 0;
};

class ResourceTable {
 public:
  ResourceTable() = default;
  ~ResourceTable() = default;
  ResourceTable(const ResourceTable&) = delete;
  ResourceTable& operator=(const ResourceTable&) = delete;

  // Takes the object and returns its id. Ids are unique across all tables of the process.
  ResourceId add(std::shared_ptr<Resource> resource);
  std::shared_ptr<Resource> get(ResourceId id) const;
  // Removes the object; returns it, or nullptr when the id is not in this table.
  std::shared_ptr<Resource> take(ResourceId id);
  std::size_t size() const;

  // Releases every object. The objects are destroyed after they have left the table, so a
  // destructor may use the table again.
  void clear();

 private:
  std::map<ResourceId, std::shared_ptr<Resource>> resources_;
};

}  // namespace vantorel
