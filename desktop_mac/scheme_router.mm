#import "desktop_mac/scheme_router.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "desktop/body_allowance.hpp"
#include "desktop/scheme_responder.hpp"
#include "desktop_mac/main_thread.h"
#include "desktop_mac/strings.h"

namespace vantorel::mac {
namespace {

// One task WebKit handed over. Read and written on the main thread only: WebKit raises an
// exception when a stopped task is answered, so stopping marks it here first.
struct Task {
  id<WKURLSchemeTask> task;
  bool stopped = false;
};

void finish(const std::shared_ptr<Task>& task, std::optional<desktop::SchemeResponse> answer) {
  if (task->stopped)
    return;
  task->stopped = true;
  id<WKURLSchemeTask> t = task->task;
  task->task = nil;
  if (!answer) {
    [t didFailWithError:[NSError errorWithDomain:NSURLErrorDomain
                                            code:NSURLErrorResourceUnavailable
                                        userInfo:@{
                                          NSLocalizedDescriptionKey :
                                              @"The shell gave no answer to this request"
                                        }]];
    return;
  }
  NSMutableDictionary<NSString*, NSString*>* fields = [NSMutableDictionary dictionary];
  for (const auto& [name, value] : answer->headers) {
    NSString* key = ns_string(name);
    // Repeated fields are joined as HTTP folds them; NSHTTPURLResponse holds one value a name.
    NSString* previous = fields[key];
    fields[key] = previous != nil
                      ? [NSString stringWithFormat:@"%@, %@", previous, ns_string(value)]
                      : ns_string(value);
  }
  NSHTTPURLResponse* response = [[NSHTTPURLResponse alloc] initWithURL:t.request.URL
                                                            statusCode:answer->status
                                                           HTTPVersion:@"HTTP/1.1"
                                                          headerFields:fields];
  [t didReceiveResponse:response];
  [t didReceiveData:[NSData dataWithBytes:answer->body.data() length:answer->body.size()]];
  [t didFinish];
}

// How the shared responder (desktop/scheme_responder.hpp) finishes this task, from whatever
// thread answers: whatever it is given goes to the main thread.
desktop::FinishRequest finish_of(std::shared_ptr<Task> task) {
  return [task = std::move(task)](std::optional<desktop::SchemeResponse> answer) {
    post_job([task, answer = std::move(answer)]() mutable { finish(task, std::move(answer)); });
  };
}

// The request's method, URL and headers; its body only as far as the endpoint's allowance, which
// is asked first, from the rest. (WebKit hands over the body as one block of data.)
desktop::SchemeRequest convert(NSURLRequest* request, const desktop::SchemeEndpoint& endpoint) {
  desktop::SchemeRequest out;
  out.method = request.HTTPMethod != nil ? std_string(request.HTTPMethod) : "GET";
  out.uri = std_string(request.URL.absoluteString);
  NSDictionary<NSString*, NSString*>* fields = request.allHTTPHeaderFields;
  for (NSString* name in fields)
    out.headers.emplace_back(std_string(name), std_string(fields[name]));
  NSData* body = request.HTTPBody;
  if (body == nil || body.length == 0)
    return out;
  out.body_state = desktop::body_state_for(desktop::body_allowance_of(endpoint, out), body.length);
  if (out.body_state == desktop::BodyState::Complete)
    out.body.assign(static_cast<const char*>(body.bytes), body.length);
  return out;
}

}  // namespace
}  // namespace vantorel::mac

using namespace vantorel;

@implementation VantorelSchemeHandler {
  std::string _label;
  desktop::SchemeEndpoint _endpoint;
  // The tasks handed to the core, by identity, so that a stop finds its task. Finished ones are
  // pruned at the next start.
  std::map<const void*, std::shared_ptr<mac::Task>> _open;
}

- (instancetype)initWithLabel:(const std::string&)label endpoint:(desktop::SchemeEndpoint)endpoint {
  if ((self = [super init])) {
    _label = label;
    _endpoint = std::move(endpoint);
  }
  return self;
}

- (void)detach {
  // Destroyed after the handler no longer holds it: it may hold anything, even something whose
  // end reaches back here.
  auto old = std::move(_endpoint.handler);
  _endpoint.handler = nullptr;
}

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask {
  std::erase_if(_open, [](const auto& entry) { return entry.second->stopped; });
  auto task = std::make_shared<mac::Task>();
  task->task = urlSchemeTask;
  if (!_endpoint.handler) {
    mac::finish(task, std::nullopt);
    return;
  }
  _open[(__bridge const void*)urlSchemeTask] = task;
  desktop::SchemeRequest request = mac::convert(urlSchemeTask.request, _endpoint);
  auto handler = _endpoint.handler;
  desktop::deliver_scheme_request(handler, std::move(request), mac::finish_of(task),
                                  _endpoint.lines);
}

- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask {
  const auto found = _open.find((__bridge const void*)urlSchemeTask);
  if (found == _open.end())
    return;
  found->second->stopped = true;
  found->second->task = nil;
  _open.erase(found);
}

@end
