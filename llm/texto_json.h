#pragma once

#include "data/base/json.h"

#include <QString>

// The text form of a JSON value: a string as it is, null as "", anything else
// as its compact JSON.
inline QString textoDe(const Json &v) {
  if (v.is_string()) return QString::fromStdString(v.get_ref<const std::string &>());
  if (v.is_null()) return {};
  return json::qtexto(v);
}

// The value under a key, or nullptr when missing or null.
inline const Json *campoDe(const Json &obj, const char *chave) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(chave);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}
