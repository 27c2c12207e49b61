// The record behind every service handle: a back-reference to the client.
#pragma once

namespace swagger {

class APIClient;

struct service {
  APIClient* client = nullptr;
};

// Services of the catalog that this portal calls no operation of.
struct ScheduleApiService : service {};
struct UserApiService : service {};
struct WorkflowApiService : service {};

}  // namespace swagger
