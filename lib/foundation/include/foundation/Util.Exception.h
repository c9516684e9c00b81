#pragma once

#include <stdexcept>
#include <string>
#include <typeinfo>

// The system's general error: a message and the name of its class, which the log writes as
// "Exceção <class>: <message>". Specific errors derive from it and pass their own name.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : Exception("Exception", message) {}

  const std::string& ClassName() const { return className_; }
  std::string Message() const { return what(); }

 protected:
  Exception(std::string className, const std::string& message)
      : std::runtime_error(message), className_(std::move(className)) {}

 private:
  std::string className_;
};

// A text that does not convert to the wanted number, date or time.
class EConvertError : public Exception {
 public:
  explicit EConvertError(const std::string& message) : Exception("EConvertError", message) {}
};

// A file that cannot be opened for reading, or created or written.
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& message) : Exception("EFOpenError", message) {}
};
class EFCreateError : public Exception {
 public:
  explicit EFCreateError(const std::string& message) : Exception("EFCreateError", message) {}
};

// Class name of any error: ours carry it, others are named from their C++ type.
std::string ExceptionClassName(const std::exception& error);

// Unqualified class name of a C++ type, as the log shows senders.
std::string ClassNameOf(const std::type_info& type);
