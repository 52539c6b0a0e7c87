#include "shell/resource_table.hpp"

#include <atomic>

namespace vantorel {
namespace {

std::atomic<ResourceId> next_resource_id{1};

}  // namespace

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
  const ResourceId id = next_resource_id.fetch_add(1);
  resources_.emplace(id, std::move(resource));
  return id;
}

std::shared_ptr<Resource> ResourceTable::get(ResourceId id) const {
  const auto it = resources_.find(id);
  return it == resources_.end() ? nullptr : it->second;
}

std::shared_ptr<Resource> ResourceTable::take(ResourceId id) {
  const auto it = resources_.find(id);
  if (it == resources_.end())
    return nullptr;
  auto resource = std::move(it->second);
  resources_.erase(it);
  return resource;
}

std::size_t ResourceTable::size() const {
  return resources_.size();
}

void ResourceTable::clear() {
  // The objects leave the table before they are destroyed, when `released` goes out of scope:
  // a destructor that uses the table finds it empty, not half torn down.
  std::map<ResourceId, std::shared_ptr<Resource>> released;
  released.swap(resources_);
}

}  // namespace vantorel
