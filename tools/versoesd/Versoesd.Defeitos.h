#pragma once

#include <string>

// A fault the site shows for one published package, switched by "defeito" in the publications
// file, so that a client can be tried against every way a package can go wrong:
//   "corpo_cortado"      the connection closes after half of the declared body;
//   "parado"             half of the body, then nothing until the client gives up;
//   "tamanho_errado"     the declared length is one byte more than the file holds;
//   "zip_corrompido"     one byte of the first entry's data is changed (the signature is over
//                        the bytes as served, so only the entry's CRC shows it);
//   "assinatura_errada"  "<nome>.sig" is a valid signature of another version;
//   "sem_assinatura"     "<nome>.sig" is not found.
enum class TDefeito { Nenhum, CorpoCortado, Parado, TamanhoErrado, ZipCorrompido, AssinaturaErrada, SemAssinatura };

// Throws std::invalid_argument for a name that is none of the above ("" is Nenhum).
TDefeito DefeitoDoNome(const std::string& nome);
std::string NomeDoDefeito(TDefeito defeito);

// The bytes of a ZIP archive with one byte changed in the middle of its first entry's data (or in
// the middle of a file that is no ZIP archive).
std::string CorrompeEntradaZip(std::string conteudo);
