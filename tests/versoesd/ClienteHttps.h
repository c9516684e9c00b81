#pragma once

// A libcurl client for the download tests: TLS 1.2 with full verification against one CA file,
// as the update service downloads.

#include <curl/curl.h>

#include <filesystem>
#include <string>

struct ResultadoHttps {
  CURLcode Codigo = CURLE_OK;
  long Status = 0;
  std::string Corpo;
  std::string Erro;
};

inline ResultadoHttps BaixaHttps(const std::string& endereco, const std::filesystem::path& arquivoCa) {
  ResultadoHttps resultado;
  CURL* curl = curl_easy_init();
  char erro[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, endereco.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, arquivoCa.c_str());
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* dados, size_t tamanho, size_t quantos, void* destino) {
    static_cast<std::string*>(destino)->append(dados, tamanho * quantos);
    return tamanho * quantos;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &resultado.Corpo);
  resultado.Codigo = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &resultado.Status);
  resultado.Erro = erro;
  curl_easy_cleanup(curl);
  return resultado;
}
