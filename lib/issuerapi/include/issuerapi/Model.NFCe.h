/*
 * Models the invoice as a tree of owned data objects with TNfce at the root, filled through
 * setters and described to the JSON layer by each class's Classe(). Single groups hang from
 * unique_ptr members and repeated ones from vectors of unique_ptr, so destroying the root frees
 * the tree and pointers from getters are only borrowed. A caller fills the groups a new root
 * already has, then appends items, payments and other elements through the non-const list getters.
 * Apart from rounding a payment, amounts are stored as given, so item taxes, totals and payments
 * must be made to agree by the caller.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "issuerapi/Json.Campos.h"
#include "foundation/Util.DataTexto.h"
#include "foundation/Util.Moeda.h"

// The NFC-e (consumer electronic invoice, fiscal model 65) as the client hands it to the issuer
// for authorisation. Codes travel as the published layout defines them; the client only carries
// the data. A document owns its whole tree: elements added to its lists belong to it, and a
// child replaced through a setter frees the one it replaces. Date-text properties keep
// "YYYY-MM-DD HH:NN:SS" (or empty) in their field and expose it as a date-time.

// Identification of the document.
class TCabecalho : public TDadosJson<TCabecalho> {
 public:
  static const TClasseJson& Classe();

  // A whole-number code kept in a double, which is exact for integers up to 2^53, so a seven-digit
  // code such as 3550308 loses nothing.
  double codigoMunicipioFatoGerador() const { return FCodigoMunicipioFatoGerador; }
  void SetcodigoMunicipioFatoGerador(double value) { FCodigoMunicipioFatoGerador = value; }
  double codigoUfEmitente() const { return FCodigoUfEmitente; }
  void SetcodigoUfEmitente(double value) { FCodigoUfEmitente = value; }
  // Parses the stored text on every call, as no date-time is cached; keep the result in a local
  // variable when it is needed repeatedly.
  TDateTime dataEmissao() const { return LeDataTexto(FDataEmissao); }
  // The text has no place for fractions of a second or a time zone. A time such as 14:05:09.730 is
  // kept in whole seconds, so the value read back need not equal the one passed in.
  void SetdataEmissao(TDateTime value) { FDataEmissao = FormataDataTexto(value); }
  const std::string& finalidadeEmissao() const { return FFinalidadeEmissao; }
  void SetfinalidadeEmissao(std::string value) { FFinalidadeEmissao = std::move(value); }
  const std::string& identificadorLocalDestino() const { return FIdentificadorLocalDestino; }
  void SetidentificadorLocalDestino(std::string value) { FIdentificadorLocalDestino = std::move(value); }
  const std::string& indicadorConsumidorFinal() const { return FIndicadorConsumidorFinal; }
  void SetindicadorConsumidorFinal(std::string value) { FIndicadorConsumidorFinal = std::move(value); }
  const std::string& indicadorPresencaComprador() const { return FIndicadorPresencaComprador; }
  void SetindicadorPresencaComprador(std::string value) { FIndicadorPresencaComprador = std::move(value); }
  const std::string& IndicadorIntermediador() const { return FIndicadorIntermediador; }
  void SetIndicadorIntermediador(std::string value) { FIndicadorIntermediador = std::move(value); }
  const std::string& modelo() const { return FModelo; }
  void Setmodelo(std::string value) { FModelo = std::move(value); }
  const std::string& naturezaOperacao() const { return FNaturezaOperacao; }
  void SetnaturezaOperacao(std::string value) { FNaturezaOperacao = std::move(value); }
  // A number, not text, so a padded 000000123 is simply 123 here, and whoever prints it must add
  // the zeros. The same goes for serie.
  double numeroDocumento() const { return FNumeroDocumento; }
  void SetnumeroDocumento(double value) { FNumeroDocumento = value; }
  double serie() const { return FSerie; }
  void Setserie(double value) { FSerie = value; }
  // Text here, while the status answers in Model.NFCEApi.h hold the environment as an int32, so
  // comparing the two needs a conversion: "2" against 2.
  const std::string& tipoAmbiente() const { return FTipoAmbiente; }
  void SettipoAmbiente(std::string value) { FTipoAmbiente = std::move(value); }
  const std::string& tipoEmissao() const { return FTipoEmissao; }
  void SettipoEmissao(std::string value) { FTipoEmissao = std::move(value); }
  const std::string& tipoImpressao() const { return FTipoImpressao; }
  void SettipoImpressao(std::string value) { FTipoImpressao = std::move(value); }
  const std::string& tipoOperacao() const { return FTipoOperacao; }
  void SettipoOperacao(std::string value) { FTipoOperacao = std::move(value); }
  bool regerada() const { return FRegerada; }
  void Setregerada(bool value) { FRegerada = value; }

 private:
  double FCodigoMunicipioFatoGerador = 0;
  double FCodigoUfEmitente = 0;
  // Stored as text although the property is a TDateTime, so the JSON can carry the field without
  // converting a date. Code that writes the field directly must keep the same text form, or
  // LeDataTexto will not get what it expects.
  std::string FDataEmissao;
  std::string FFinalidadeEmissao;
  std::string FIdentificadorLocalDestino;
  std::string FIndicadorConsumidorFinal;
  std::string FIndicadorPresencaComprador;
  std::string FIndicadorIntermediador;
  std::string FModelo;
  std::string FNaturezaOperacao;
  double FNumeroDocumento = 0;
  double FSerie = 0;
  std::string FTipoAmbiente;
  std::string FTipoEmissao;
  std::string FTipoImpressao;
  std::string FTipoOperacao;
  // Stays false until Setregerada(true) is called; no other setter in this class touches it.
  bool FRegerada = false;
};

// An address. The postal code and the municipality and country codes are numbers, so leading zeros are
// not carried.
class TEndereco : public TDadosJson<TEndereco> {
 public:
  static const TClasseJson& Classe();

  const std::string& bairro() const { return FBairro; }
  void Setbairro(std::string value) { FBairro = std::move(value); }
  // A postal code of 01310-100 is set as 1310100. To show it again, pad it on the left to eight
  // digits, which gives 01310100.
  double cep() const { return FCep; }
  void Setcep(double value) { FCep = value; }
  double codigoMunicipio() const { return FCodigoMunicipio; }
  void SetcodigoMunicipio(double value) { FCodigoMunicipio = value; }
  double codigoPais() const { return FCodigoPais; }
  void SetcodigoPais(double value) { FCodigoPais = value; }
  const std::string& logradouro() const { return FLogradouro; }
  void Setlogradouro(std::string value) { FLogradouro = std::move(value); }
  const std::string& nomeMunicipio() const { return FNomeMunicipio; }
  void SetnomeMunicipio(std::string value) { FNomeMunicipio = std::move(value); }
  const std::string& nomePais() const { return FNomePais; }
  void SetnomePais(std::string value) { FNomePais = std::move(value); }
  // Text, so that values such as "12A" or "S/N" fit as well as plain numbers.
  const std::string& numero() const { return FNumero; }
  void Setnumero(std::string value) { FNumero = std::move(value); }
  const std::string& complemento() const { return FComplemento; }
  void Setcomplemento(std::string value) { FComplemento = std::move(value); }
  const std::string& telefone() const { return FTelefone; }
  void Settelefone(std::string value) { FTelefone = std::move(value); }
  const std::string& uf() const { return FUf; }
  void Setuf(std::string value) { FUf = std::move(value); }

 private:
  std::string FBairro;
  // The three numeric codes start at 0, so a 0 means that none was given; there is no separate
  // mark for a missing code.
  double FCep = 0;
  double FCodigoMunicipio = 0;
  double FCodigoPais = 0;
  std::string FLogradouro;
  std::string FNomeMunicipio;
  std::string FNomePais;
  std::string FNumero;
  std::string FComplemento;
  std::string FTelefone;
  std::string FUf;
};

// Issuer of the document; it starts with an empty address.
class TEmitente : public TDadosJson<TEmitente> {
 public:
  // Needed because FEndereco would otherwise start null, and a call such as
  // emitente()->endereco()->Setuf(...) on a new document would go through a null pointer.
  TEmitente();
  static const TClasseJson& Classe();

  // This class has no CNPJ of its own: the issuer's number is held by TNfce as cnpjEmitente, so
  // filling this group alone does not identify the company.
  const std::string& cnae() const { return FCnae; }
  void Setcnae(std::string value) { FCnae = std::move(value); }
  TEndereco* endereco() const { return FEndereco.get(); }
  // Frees the present address, so a pointer taken earlier from endereco() dangles after this call.
  // To change one field, edit the existing object through the getter instead.
  void Setendereco(std::unique_ptr<TEndereco> value) { FEndereco = std::move(value); }
  // The registrations are text, which keeps leading zeros that a numeric field would lose.
  const std::string& inscricaoEstadual() const { return FInscricaoEstadual; }
  void SetinscricaoEstadual(std::string value) { FInscricaoEstadual = std::move(value); }
  const std::string& inscricaoMunicipal() const { return FInscricaoMunicipal; }
  void SetinscricaoMunicipal(std::string value) { FInscricaoMunicipal = std::move(value); }
  const std::string& nome() const { return FNome; }
  void Setnome(std::string value) { FNome = std::move(value); }
  const std::string& nomeFantasia() const { return FNomeFantasia; }
  void SetnomeFantasia(std::string value) { FNomeFantasia = std::move(value); }
  const std::string& regimeTributario() const { return FRegimeTributario; }
  void SetregimeTributario(std::string value) { FRegimeTributario = std::move(value); }

 private:
  std::string FCnae;
  std::unique_ptr<TEndereco> FEndereco;
  std::string FInscricaoEstadual;
  std::string FInscricaoMunicipal;
  std::string FNome;
  std::string FNomeFantasia;
  std::string FRegimeTributario;
};

// Buyer (CPF for a person, CNPJ for a company); it starts with an empty address.
class TDestinatario : public TDadosJson<TDestinatario> {
 public:
  TDestinatario();
  static const TClasseJson& Classe();

  const std::string& cpf() const { return FCpf; }
  // Setting one identifier does not clear the other. A buyer first entered as a person and then
  // changed to a company also needs Setcpf(""), or both numbers stay in the object.
  void Setcpf(std::string value) { FCpf = std::move(value); }
  const std::string& cnpj() const { return FCnpj; }
  void Setcnpj(std::string value) { FCnpj = std::move(value); }
  const std::string& email() const { return FEmail; }
  void Setemail(std::string value) { FEmail = std::move(value); }
  TEndereco* endereco() const { return FEndereco.get(); }
  // Takes sole ownership, so one TEndereco cannot serve both the buyer and the issuer; the same
  // place needs two filled objects.
  void Setendereco(std::unique_ptr<TEndereco> value) { FEndereco = std::move(value); }
  const std::string& nome() const { return FNome; }
  void Setnome(std::string value) { FNome = std::move(value); }

 private:
  std::string FCpf;
  std::string FCnpj;
  std::string FEmail;
  std::unique_ptr<TEndereco> FEndereco;
  std::string FNome;
};

// ICMS of an item, with the substitution, relief, effective-rate and single-phase (fuel) groups.
class TIcms : public TDadosJson<TIcms> {
 public:
  // The fields of every tax situation sit side by side in one flat group. Setting a code neither
  // enables nor clears the others, so when an item changes its situation, the values of the former
  // one must be reset by hand or replaced with a new TIcms.
  static const TClasseJson& Classe();

  double aliquota() const { return FAliquota; }
  // Does not touch valor or valorBase. With a base of 200.00 and a rate of 18 percent, the tax of
  // 36.00 is there only if the caller also calls Setvalor(36).
  void Setaliquota(double value) { FAliquota = value; }
  const std::string& cst() const { return FCst; }
  void Setcst(std::string value) { FCst = std::move(value); }
  const std::string& modalidade() const { return FModalidade; }
  void Setmodalidade(std::string value) { FModalidade = std::move(value); }
  const std::string& origem() const { return FOrigem; }
  void Setorigem(std::string value) { FOrigem = std::move(value); }
  double valor() const { return FValor; }
  void Setvalor(double value) { FValor = value; }
  double valorBase() const { return FValorBase; }
  void SetvalorBase(double value) { FValorBase = value; }
  // Under the Simples Nacional regime the layout uses this code in place of cst. Both are free
  // texts here, so the choice has to match the issuer's regimeTributario.
  const std::string& csosn() const { return FCsosn; }
  void Setcsosn(std::string value) { FCsosn = std::move(value); }
  // Only recorded, never applied to valorBase. For goods of 1000.00 with a 30 percent reduction,
  // the caller sets valorBase to 700.00 itself.
  double percentualReducao() const { return FPercentualReducao; }
  void SetpercentualReducao(double value) { FPercentualReducao = value; }
  // The relieved amount and motivoDesoneracao are set by separate calls and go together: an amount
  // of 0 with a reason left from an earlier use is kept as it stands.
  double valorDesonerado() const { return FValorDesonerado; }
  void SetvalorDesonerado(double value) { FValorDesonerado = value; }
  const std::string& motivoDesoneracao() const { return FMotivoDesoneracao; }
  void SetmotivoDesoneracao(std::string value) { FMotivoDesoneracao = std::move(value); }
  // This and the next three properties describe tax already withheld by substitution earlier in
  // the supply chain. They stay apart from valorBase and valor, and setting them changes neither.
  double baseStRetido() const { return FBaseStRetido; }
  void SetbaseStRetido(double value) { FBaseStRetido = value; }
  double aliqSuportadaConsFinal() const { return FAliqSuportadaConsFinal; }
  void SetaliqSuportadaConsFinal(double value) { FAliqSuportadaConsFinal = value; }
  double valorStRetido() const { return FValorStRetido; }
  void SetvalorStRetido(double value) { FValorStRetido = value; }
  double valorSubstituto() const { return FValorSubstituto; }
  void SetvalorSubstituto(double value) { FValorSubstituto = value; }
  // The effective-rate group repeats reduction, base, rate and value in fields of its own, so none
  // of them falls back on the ordinary ICMS fields when left at 0.
  double percentualReducaoEfetivo() const { return FPercentualReducaoEfetivo; }
  void SetpercentualReducaoEfetivo(double value) { FPercentualReducaoEfetivo = value; }
  double valorBaseEfetivo() const { return FValorBaseEfetivo; }
  void SetvalorBaseEfetivo(double value) { FValorBaseEfetivo = value; }
  double aliquotaEfetivo() const { return FAliquotaEfetivo; }
  void SetaliquotaEfetivo(double value) { FAliquotaEfetivo = value; }
  double valorEfetivo() const { return FValorEfetivo; }
  void SetvalorEfetivo(double value) { FValorEfetivo = value; }
  double baseMonoRet() const { return FBaseMonoRet; }
  void SetbaseMonoRet(double value) { FBaseMonoRet = value; }
  // An ad rem rate is an amount of money per unit, not a percentage. With baseMonoRet at 40 and a
  // rate of 1.50, valorICMSMonoRet is 40 x 1.50 = 60.00, to be worked out by the caller.
  double aliquotaadRem() const { return FAliquotaAdRem; }
  void SetaliquotaadRem(double value) { FAliquotaAdRem = value; }
  double valorICMSMonoRet() const { return FValorICMSMonoRet; }
  void SetvalorICMSMonoRet(double value) { FValorICMSMonoRet = value; }

 private:
  double FAliquota = 0;
  std::string FCst;
  std::string FModalidade;
  std::string FOrigem;
  double FValor = 0;
  double FValorBase = 0;
  std::string FCsosn;
  double FPercentualReducao = 0;
  double FValorDesonerado = 0;
  std::string FMotivoDesoneracao;
  double FBaseStRetido = 0;
  double FAliqSuportadaConsFinal = 0;
  double FValorStRetido = 0;
  double FValorSubstituto = 0;
  double FPercentualReducaoEfetivo = 0;
  double FValorBaseEfetivo = 0;
  double FAliquotaEfetivo = 0;
  double FValorEfetivo = 0;
  double FBaseMonoRet = 0;
  // The accessor is spelled aliquotaadRem, but the key follows this field and is aliquotaAdRem,
  // with a capital A in the middle.
  double FAliquotaAdRem = 0;
  double FValorICMSMonoRet = 0;
};

// PIS or COFINS of an item: the two taxes have the same four fields, registered once here.
template <class T>
class TContribuicaoItem : public TDadosJson<T> {
 public:
  // TPis and TCofins inherit these accessors from two distinct instantiations of the template, so
  // a TPis pointer cannot be passed where a TCofins pointer is expected; shared code has to be a
  // template too.
  double aliquota() const { return FAliquota; }
  void Setaliquota(double value) { FAliquota = value; }
  const std::string& cst() const { return FCst; }
  void Setcst(std::string value) { FCst = std::move(value); }
  double valor() const { return FValor; }
  void Setvalor(double value) { FValor = value; }
  double valorBase() const { return FValorBase; }
  void SetvalorBase(double value) { FValorBase = value; }

 protected:
  // Builds a new description and returns it by value, whereas Classe() returns a reference. The
  // derived class must therefore store the result somewhere lasting instead of returning it
  // straight from the call.
  static TClasseJson Registro(std::string nomeClasse) {
    using B = TContribuicaoItem<T>;
    // &B::FAliquota is a pointer to a member of the base, while the description is for T, so each
    // pointer is cast to a member pointer of T. The cast needs T to be complete and derived from
    // B; that works because the body is instantiated only when Registro is used, after TPis or
    // TCofins is defined.
    return TDescricaoJson<T>(std::move(nomeClasse))
        .Campo("FAliquota", "aliquota", static_cast<double T::*>(&B::FAliquota))
        .Campo("FCst", "cst", static_cast<std::string T::*>(&B::FCst))
        .Campo("FValor", "valor", static_cast<double T::*>(&B::FValor))
        .Campo("FValorBase", "valorBase", static_cast<double T::*>(&B::FValorBase))
        .Monta();
  }

 private:
  // Private, but Registro can take their addresses because it belongs to the same template. A new
  // field needs a member here and a Campo call in Registro, and it then appears in both PIS and
  // COFINS.
  double FAliquota = 0;
  std::string FCst;
  double FValor = 0;
  double FValorBase = 0;
};

// PIS of an item.
class TPis : public TContribuicaoItem<TPis> {
 public:
  // The template declares no Classe(), so each tax supplies its own and can pass its class name to
  // the inherited Registro.
  static const TClasseJson& Classe();
};

// COFINS of an item.
class TCofins : public TContribuicaoItem<TCofins> {
 public:
  // Cannot reuse the description of TPis: the member pointers in that one are typed for TPis and
  // do not fit a TCofins object.
  static const TClasseJson& Classe();
};

// ISSQN of a service item.
class TIssqn : public TDadosJson<TIssqn> {
 public:
  static const TClasseJson& Classe();

  double valorBase() const { return FValorBase; }
  void SetvalorBase(double value) { FValorBase = value; }
  double aliquota() const { return FAliquota; }
  void Setaliquota(double value) { FAliquota = value; }
  double valor() const { return FValor; }
  void Setvalor(double value) { FValor = value; }
  // Set separately from the TCabecalho property of the same name, which is a double; neither is
  // copied from the other, so an item's municipality has to be given even when it equals the
  // document's.
  std::int32_t codigoMunicipioFatoGerador() const { return FCodigoMunicipioFatoGerador; }
  void SetcodigoMunicipioFatoGerador(std::int32_t value) { FCodigoMunicipioFatoGerador = value; }
  // Text, so a list code such as 01.05 keeps its leading zero and its dot.
  const std::string& codigoItemListaServico() const { return FCodigoItemListaServico; }
  void SetcodigoItemListaServico(std::string value) { FCodigoItemListaServico = std::move(value); }
  // Held beside valor and not subtracted from it: with a tax of 5.00 and 2.00 withheld, valor
  // stays 5.00 and this is 2.00.
  double valorRetencaoIss() const { return FValorRetencaoIss; }
  void SetvalorRetencaoIss(double value) { FValorRetencaoIss = value; }
  const std::string& indicadorExigibilidadeIss() const { return FIndicadorExigibilidadeIss; }
  void SetindicadorExigibilidadeIss(std::string value) { FIndicadorExigibilidadeIss = std::move(value); }
  const std::string& indicadorIncentivoFiscal() const { return FIndicadorIncentivoFiscal; }
  void SetindicadorIncentivoFiscal(std::string value) { FIndicadorIncentivoFiscal = std::move(value); }

 private:
  double FValorBase = 0;
  double FAliquota = 0;
  double FValor = 0;
  std::int32_t FCodigoMunicipioFatoGerador = 0;
  std::string FCodigoItemListaServico;
  double FValorRetencaoIss = 0;
  std::string FIndicadorExigibilidadeIss;
  std::string FIndicadorIncentivoFiscal;
};

// Fuel data of an item (product code of the national petroleum agency).
class TAnp : public TDadosJson<TAnp> {
 public:
  static const TClasseJson& Classe();

  // Text like the other product codes, with no check that it matches descricaoProdutoAnp; change
  // the two together.
  const std::string& codigoProdutoAnp() const { return FCodigoProdutoAnp; }
  void SetcodigoProdutoAnp(std::string value) { FCodigoProdutoAnp = std::move(value); }
  const std::string& descricaoProdutoAnp() const { return FDescricaoProdutoAnp; }
  void SetdescricaoProdutoAnp(std::string value) { FDescricaoProdutoAnp = std::move(value); }
  // The three shares are independent fields, to be given as parts of one whole, for example 60
  // derived from petroleum, 25 national gas and 15 imported gas, 100 in total. The sum is not
  // checked.
  double percentualGlpDerivado() const { return FPercentualGlpDerivado; }
  void SetpercentualGlpDerivado(double value) { FPercentualGlpDerivado = value; }
  double percentualGasNatural() const { return FPercentualGasNatural; }
  void SetpercentualGasNatural(double value) { FPercentualGasNatural = value; }
  double percentualGasNaturalInternacional() const { return FPercentualGasNaturalInternacional; }
  void SetpercentualGasNaturalInternacional(double value) { FPercentualGasNaturalInternacional = value; }
  double valorPartidaAnp() const { return FValorPartidaAnp; }
  void SetvalorPartidaAnp(double value) { FValorPartidaAnp = value; }
  const std::string& ufConsumo() const { return FUfConsumo; }
  void SetufConsumo(std::string value) { FUfConsumo = std::move(value); }

 private:
  std::string FCodigoProdutoAnp;
  std::string FDescricaoProdutoAnp;
  double FPercentualGlpDerivado = 0;
  double FPercentualGasNatural = 0;
  double FPercentualGasNaturalInternacional = 0;
  double FValorPartidaAnp = 0;
  std::string FUfConsumo;
};

// One item; it starts with empty ICMS, ISSQN, PIS, ANP and COFINS groups.
class TItens : public TDadosJson<TItens> {
 public:
  // The groups made here let a caller write item->icms()->Setcst(...) straight after creating the
  // item. Moving the item's unique_ptr into the document's list leaves the groups where they are,
  // so pointers to them remain valid.
  TItens();
  static const TClasseJson& Classe();

  const std::string& cfop() const { return FCfop; }
  void Setcfop(std::string value) { FCfop = std::move(value); }
  const std::string& codigoEan() const { return FCodigoEan; }
  void SetcodigoEan(std::string value) { FCodigoEan = std::move(value); }
  // Not filled from codigoEan: when an item is sold and taxed in the same unit, the code has to be
  // set in both properties.
  const std::string& codigoEanTributavel() const { return FCodigoEanTributavel; }
  void SetcodigoEanTributavel(std::string value) { FCodigoEanTributavel = std::move(value); }
  const std::string& codigoNcm() const { return FCodigoNcm; }
  void SetcodigoNcm(std::string value) { FCodigoNcm = std::move(value); }
  const std::string& cest() const { return FCest; }
  void Setcest(std::string value) { FCest = std::move(value); }
  const std::string& codigoBeneficio() const { return FCodigoBeneficio; }
  void SetcodigoBeneficio(std::string value) { FCodigoBeneficio = std::move(value); }
  const std::string& codigoProduto() const { return FCodigoProduto; }
  void SetcodigoProduto(std::string value) { FCodigoProduto = std::move(value); }
  TCofins* cofins() const { return FCofins.get(); }
  void Setcofins(std::unique_ptr<TCofins> value) { FCofins = std::move(value); }
  const std::string& descricaoProduto() const { return FDescricaoProduto; }
  void SetdescricaoProduto(std::string value) { FDescricaoProduto = std::move(value); }
  TIcms* icms() const { return FIcms.get(); }
  void Seticms(std::unique_ptr<TIcms> value) { FIcms = std::move(value); }
  // Goods and services share this class, so icms() and issqn() are both non-null on a new item. A
  // non-null pointer therefore does not tell which of the two taxes applies.
  TIssqn* issqn() const { return FIssqn.get(); }
  void Setissqn(std::unique_ptr<TIssqn> value) { FIssqn = std::move(value); }
  const std::string& indicadorIncidenciaProduto() const { return FIndicadorIncidenciaProduto; }
  void SetindicadorIncidenciaProduto(std::string value) { FIndicadorIncidenciaProduto = std::move(value); }
  double numeroItem() const { return FNumeroItem; }
  // The number does not follow the position in TNfce's list. The caller numbers the items, and
  // after one is removed the others keep their old numbers until they are set again.
  void SetnumeroItem(double value) { FNumeroItem = value; }
  double numeroItemPedido() const { return FNumeroItemPedido; }
  void SetnumeroItemPedido(double value) { FNumeroItemPedido = value; }
  TPis* pis() const { return FPis.get(); }
  void Setpis(std::unique_ptr<TPis> value) { FPis = std::move(value); }
  TAnp* anp() const { return FAnp.get(); }
  void Setanp(std::unique_ptr<TAnp> value) { FAnp = std::move(value); }
  // Quantity, unit and unit price exist twice, as sold and as taxed. Two boxes of 12 at 24.00 can
  // be taxed as 24 units at 2.00; both give 48.00, and keeping them equal is up to the caller.
  double quantidade() const { return FQuantidade; }
  void Setquantidade(double value) { FQuantidade = value; }
  double quantidadeTributavel() const { return FQuantidadeTributavel; }
  void SetquantidadeTributavel(double value) { FQuantidadeTributavel = value; }
  const std::string& unidade() const { return FUnidade; }
  void Setunidade(std::string value) { FUnidade = std::move(value); }
  const std::string& unidadeTributavel() const { return FUnidadeTributavel; }
  void SetunidadeTributavel(std::string value) { FUnidadeTributavel = std::move(value); }
  double valorTotal() const { return FValorTotal; }
  // Not derived from the other fields: 3 units at 4.50 need an explicit SetvalorTotal(13.50), and
  // a later Setquantidade or SetvalorDesconto does not update it.
  void SetvalorTotal(double value) { FValorTotal = value; }
  double valorUnitario() const { return FValorUnitario; }
  void SetvalorUnitario(double value) { FValorUnitario = value; }
  double valorDesconto() const { return FValorDesconto; }
  void SetvalorDesconto(double value) { FValorDesconto = value; }
  double valorOutrasDespesas() const { return FValorOutrasDespesas; }
  void SetvalorOutrasDespesas(double value) { FValorOutrasDespesas = value; }
  double valorUnitarioTributavel() const { return FValorUnitarioTributavel; }
  void SetvalorUnitarioTributavel(double value) { FValorUnitarioTributavel = value; }
  const std::string& informacaoAdicionalProduto() const { return FinformacaoAdicionalProduto; }
  void SetinformacaoAdicionalProduto(std::string value) { FinformacaoAdicionalProduto = std::move(value); }

 private:
  std::string FCfop;
  std::string FCodigoEan;
  std::string FCodigoEanTributavel;
  std::string FCodigoNcm;
  std::string FCest;
  std::string FCodigoBeneficio;
  std::string FCodigoProduto;
  // The unique_ptr groups make an item impossible to copy. A repeated line needs a new TItens,
  // with its values and groups filled again.
  std::unique_ptr<TCofins> FCofins;
  std::string FDescricaoProduto;
  std::unique_ptr<TIcms> FIcms;
  std::unique_ptr<TIssqn> FIssqn;
  std::string FIndicadorIncidenciaProduto;
  double FNumeroItem = 0;
  double FNumeroItemPedido = 0;
  std::unique_ptr<TPis> FPis;
  std::unique_ptr<TAnp> FAnp;
  double FQuantidade = 0;
  double FQuantidadeTributavel = 0;
  std::string FUnidade;
  std::string FUnidadeTributavel;
  double FValorTotal = 0;
  double FValorUnitario = 0;
  double FValorDesconto = 0;
  double FValorOutrasDespesas = 0;
  double FValorUnitarioTributavel = 0;
  // The letter after the F is already lower case, so dropping the prefix alone gives the key
  // informacaoAdicionalProduto, the same form as the other keys.
  std::string FinformacaoAdicionalProduto;
};

// Totals of goods and ICMS.
class TValoresTotais : public TDadosJson<TValoresTotais> {
 public:
  static const TClasseJson& Classe();

  double valorBaseIcms() const { return FValorBaseIcms; }
  // Totals are not accumulated from the items. After an item is added, removed or changed, the
  // caller has to add the amounts up again and set them here.
  void SetvalorBaseIcms(double value) { FValorBaseIcms = value; }
  double valorCofins() const { return FValorCofins; }
  void SetvalorCofins(double value) { FValorCofins = value; }
  double valorDesconto() const { return FValorDesconto; }
  void SetvalorDesconto(double value) { FValorDesconto = value; }
  double valorFrete() const { return FValorFrete; }
  void SetvalorFrete(double value) { FValorFrete = value; }
  double valorIcms() const { return FValorIcms; }
  void SetvalorIcms(double value) { FValorIcms = value; }
  double valorIcmsDesonerado() const { return FValorIcmsDesonerado; }
  void SetvalorIcmsDesonerado(double value) { FValorIcmsDesonerado = value; }
  double valorOutrasDespesas() const { return FValorOutrasDespesas; }
  void SetvalorOutrasDespesas(double value) { FValorOutrasDespesas = value; }
  double valorPis() const { return FValorPis; }
  void SetvalorPis(double value) { FValorPis = value; }
  double valorProdutosServicos() const { return FValorProdutosServicos; }
  void SetvalorProdutosServicos(double value) { FValorProdutosServicos = value; }
  double valorSeguro() const { return FValorSeguro; }
  void SetvalorSeguro(double value) { FValorSeguro = value; }
  // Stored independently of its parts. With goods of 100.00, a discount of 10.00 and freight of
  // 5.00, the caller works out 95.00 and sets it.
  double valorTotal() const { return FValorTotal; }
  void SetvalorTotal(double value) { FValorTotal = value; }
  // Counterpart of the item property of the same name in TIcms: two fuel items with bases of 10
  // and 15 call for 25 here.
  double baseMonoRet() const { return FBaseMonoRet; }
  void SetbaseMonoRet(double value) { FBaseMonoRet = value; }
  double valorICMSMonoRet() const { return FValorICMSMonoRet; }
  void SetvalorICMSMonoRet(double value) { FValorICMSMonoRet = value; }

 private:
  double FValorBaseIcms = 0;
  double FValorCofins = 0;
  double FValorDesconto = 0;
  double FValorFrete = 0;
  double FValorIcms = 0;
  double FValorIcmsDesonerado = 0;
  double FValorOutrasDespesas = 0;
  double FValorPis = 0;
  double FValorProdutosServicos = 0;
  double FValorSeguro = 0;
  double FValorTotal = 0;
  double FBaseMonoRet = 0;
  double FValorICMSMonoRet = 0;
};

// Totals of services (ISSQN).
class TValoresTotaisISS : public TDadosJson<TValoresTotaisISS> {
 public:
  static const TClasseJson& Classe();

  double valorServicos() const { return FValorServicos; }
  void SetvalorServicos(double value) { FValorServicos = value; }
  double valorBaseIss() const { return FValorBaseIss; }
  void SetvalorBaseIss(double value) { FValorBaseIss = value; }
  double valorIss() const { return FValorIss; }
  void SetvalorIss(double value) { FValorIss = value; }
  // TValoresTotais has properties of the same names, valorPis and valorCofins. A caller summing
  // the items must send each item's amount to the goods group or to this one, or it is counted
  // twice.
  double valorPis() const { return FValorPis; }
  void SetvalorPis(double value) { FValorPis = value; }
  double valorCofins() const { return FValorCofins; }
  void SetvalorCofins(double value) { FValorCofins = value; }
  TDateTime dataPrestacaoServico() const { return LeDataTexto(FDataPrestacaoServico); }
  // Keeps the date as text in the same way as dataEmissao in TCabecalho. The issue date is not
  // copied here, so the field stays empty until this is called.
  void SetdataPrestacaoServico(TDateTime value) { FDataPrestacaoServico = FormataDataTexto(value); }
  double valorRetencaoIss() const { return FValorRetencaoIss; }
  void SetvalorRetencaoIss(double value) { FValorRetencaoIss = value; }

 private:
  double FValorServicos = 0;
  double FValorBaseIss = 0;
  double FValorIss = 0;
  double FValorPis = 0;
  double FValorCofins = 0;
  std::string FDataPrestacaoServico;
  double FValorRetencaoIss = 0;
};

// Card data of a payment.
class TFormaPagamentoCartao : public TDadosJson<TFormaPagamentoCartao> {
 public:
  static const TClasseJson& Classe();

  // In the published layout this is the CNPJ of the institution that processes the payment, not
  // that of the buyer or of the issuer.
  const std::string& cnpj() const { return FCnpj; }
  void Setcnpj(std::string value) { FCnpj = std::move(value); }
  const std::string& bandeiraCartao() const { return FBandeiraCartao; }
  void SetbandeiraCartao(std::string value) { FBandeiraCartao = std::move(value); }
  // Text, so an authorisation such as 004512 keeps its leading zeros.
  const std::string& numeroAutorizacao() const { return FNumeroAutorizacao; }
  void SetnumeroAutorizacao(std::string value) { FNumeroAutorizacao = std::move(value); }
  const std::string& tipoIntegracaoPagamento() const { return FTipoIntegracaoPagamento; }
  void SettipoIntegracaoPagamento(std::string value) { FTipoIntegracaoPagamento = std::move(value); }

 private:
  std::string FCnpj;
  std::string FBandeiraCartao;
  std::string FNumeroAutorizacao;
  std::string FTipoIntegracaoPagamento;
};

// One payment; it starts with empty card data. The amount is currency (four decimal places).
class TFormaPagamento : public TDadosJson<TFormaPagamento> {
 public:
  // Creates the card part for payments of every kind, cash included. cartao() being non-null thus
  // does not mean that a card was used; tipoPagamento holds the kind of payment.
  TFormaPagamento();
  static const TClasseJson& Classe();

  const std::string& indicadorFormaPagamento() const { return FIndicadorFormaPagamento; }
  void SetindicadorFormaPagamento(std::string value) { FIndicadorFormaPagamento = std::move(value); }
  const std::string& tipoPagamento() const { return FTipoPagamento; }
  void SettipoPagamento(std::string value) { FTipoPagamento = std::move(value); }
  double valorPagamento() const { return FValorPagamento; }
  // Rounds on the way in, so the getter may return a slightly different number from the one
  // passed: 10.12341 is kept as 10.1234. Compare or add up the stored values, not the originals.
  void SetvalorPagamento(double value) { FValorPagamento = ArredondaMoeda(value); }
  TFormaPagamentoCartao* cartao() const { return FCartao.get(); }
  void Setcartao(std::unique_ptr<TFormaPagamentoCartao> value) { FCartao = std::move(value); }

 private:
  std::string FIndicadorFormaPagamento;
  std::string FTipoPagamento;
  double FValorPagamento = 0;
  std::unique_ptr<TFormaPagamentoCartao> FCartao;
};

// Payments.
class TPagamento : public TDadosJson<TPagamento> {
 public:
  static const TClasseJson& Classe();

  // Chosen for a const TPagamento. The list cannot grow or shrink through it, but each payment can
  // still be altered, as the unique_ptr elements lead to non-const objects.
  const std::vector<std::unique_ptr<TFormaPagamento>>& formasPagamento() const { return FFormasPagamento; }
  // The way to add payments: push_back a unique_ptr with std::move. The vector may move its
  // elements' slots as it grows, so references to slots can dangle, while the payment objects stay
  // at their addresses.
  std::vector<std::unique_ptr<TFormaPagamento>>& formasPagamento() { return FFormasPagamento; }
  double valorTroco() const { return FValorTroco; }
  // Kept as passed, without the rounding that SetvalorPagamento applies, and not worked out from
  // the payments. For a sale of 47.30 paid with 50.00, the caller sets 2.70.
  void SetvalorTroco(double value) { FValorTroco = value; }

 private:
  std::vector<std::unique_ptr<TFormaPagamento>> FFormasPagamento;
  double FValorTroco = 0;
};

// Transport; the address is a text.
class TTransporte : public TDadosJson<TTransporte> {
 public:
  static const TClasseJson& Classe();

  const std::string& modalidadeFrete() const { return FModalidadeFrete; }
  void SetmodalidadeFrete(std::string value) { FModalidadeFrete = std::move(value); }
  const std::string& cpf() const { return FCpf; }
  void Setcpf(std::string value) { FCpf = std::move(value); }
  const std::string& cnpj() const { return FCnpj; }
  void Setcnpj(std::string value) { FCnpj = std::move(value); }
  const std::string& nome() const { return FNome; }
  void Setnome(std::string value) { FNome = std::move(value); }
  // Spelled with a lower-case e, but the field is FInscricaoEstadual, so the key is
  // inscricaoEstadual as in TEmitente.
  const std::string& inscricaoestadual() const { return FInscricaoEstadual; }
  void Setinscricaoestadual(std::string value) { FInscricaoEstadual = std::move(value); }
  // A single string, unlike the endereco of TEmitente and TDestinatario, which is a TEndereco
  // object; street, number and the like have to be joined by the caller, while municipio and uf
  // have their own fields.
  const std::string& endereco() const { return FEndereco; }
  void Setendereco(std::string value) { FEndereco = std::move(value); }
  const std::string& municipio() const { return FMunicipio; }
  void Setmunicipio(std::string value) { FMunicipio = std::move(value); }
  const std::string& uf() const { return FUf; }
  void Setuf(std::string value) { FUf = std::move(value); }

 private:
  std::string FModalidadeFrete;
  std::string FCpf;
  std::string FCnpj;
  std::string FNome;
  std::string FInscricaoEstadual;
  std::string FEndereco;
  std::string FMunicipio;
  std::string FUf;
};

// Information for the tax authority and for the consumer.
class TInformacoesAdicionais : public TDadosJson<TInformacoesAdicionais> {
 public:
  static const TClasseJson& Classe();

  const std::string& infAdFisco() const { return FInfAdFisco; }
  void SetinfAdFisco(std::string value) { FInfAdFisco = std::move(value); }
  // The setter neither trims nor splits the text, so a length limit of the receiving side has to
  // be met before the call.
  const std::string& infCpl() const { return FInfCpl; }
  void SetinfCpl(std::string value) { FInfCpl = std::move(value); }

 private:
  std::string FInfAdFisco;
  std::string FInfCpl;
};

// One of the taxpayer's free fields.
class TObservacoesContribuinte : public TDadosJson<TObservacoesContribuinte> {
 public:
  static const TClasseJson& Classe();

  // The accessors start with a capital, but the keys are conteudoCampo and identificacaoCampo.
  // Content comes before identification, in the order of the fields.
  const std::string& ConteudoCampo() const { return FConteudoCampo; }
  void SetConteudoCampo(std::string value) { FConteudoCampo = std::move(value); }
  const std::string& IdentificacaoCampo() const { return FIdentificacaoCampo; }
  void SetIdentificacaoCampo(std::string value) { FIdentificacaoCampo = std::move(value); }

 private:
  std::string FConteudoCampo;
  std::string FIdentificacaoCampo;
};

// A party authorised to obtain the document's XML.
class TAutorizacoesXML : public TDadosJson<TAutorizacoesXML> {
 public:
  static const TClasseJson& Classe();

  // The two identifiers are independent texts, as in TDestinatario: reusing an object for another
  // party means clearing the one that no longer applies. Each further party needs an element of
  // its own in TNfce's list.
  const std::string& cnpj() const { return FCnpj; }
  void Setcnpj(std::string value) { FCnpj = std::move(value); }
  const std::string& cpf() const { return FCpf; }
  void Setcpf(std::string value) { FCpf = std::move(value); }

 private:
  std::string FCnpj;
  std::string FCpf;
};

// The consumer electronic invoice as the issuer receives it for authorisation. It starts with every
// group empty and the three lists empty, so a group left unfilled is sent as an object of empty texts
// and zeros, never as null.
class TNfce : public TDadosJson<TNfce> {
 public:
  // Creating TEmitente, TDestinatario and the other groups runs their own constructors, so nested
  // paths such as destinatario()->endereco() work at once. This holds until a group's setter is
  // given null, after which its getter returns null.
  TNfce();
  static const TClasseJson& Classe();

  const std::vector<std::unique_ptr<TAutorizacoesXML>>& autorizacoesXML() const { return FAutorizacoesXML; }
  // Appending hands the element over to the document. A raw pointer kept from before the push_back
  // can still be used to fill it, but only until the element is erased, the list is cleared or the
  // document is destroyed.
  std::vector<std::unique_ptr<TAutorizacoesXML>>& autorizacoesXML() { return FAutorizacoesXML; }
  TCabecalho* cabecalho() const { return FCabecalho.get(); }
  void Setcabecalho(std::unique_ptr<TCabecalho> value) { FCabecalho = std::move(value); }
  const std::string& cnpjEmitente() const { return FCnpjEmitente; }
  // Kept at the root and not inside emitente(); as text it retains leading zeros. Setting it does
  // not touch the issuer group.
  void SetcnpjEmitente(std::string value) { FCnpjEmitente = std::move(value); }
  TDestinatario* destinatario() const { return FDestinatario.get(); }
  void Setdestinatario(std::unique_ptr<TDestinatario> value) { FDestinatario = std::move(value); }
  TEmitente* emitente() const { return FEmitente.get(); }
  // Replaces the whole group, including the address inside it, but leaves cnpjEmitente as it was.
  // When the issuer changes, both have to be set.
  void Setemitente(std::unique_ptr<TEmitente> value) { FEmitente = std::move(value); }
  const std::vector<std::unique_ptr<TItens>>& itens() const { return FItens; }
  // Items keep the order in which they are appended. Erasing one frees it with its tax groups, so
  // pointers such as those from icms() must not be used afterwards.
  std::vector<std::unique_ptr<TItens>>& itens() { return FItens; }
  TTransporte* transporte() const { return FTransporte.get(); }
  void Settransporte(std::unique_ptr<TTransporte> value) { FTransporte = std::move(value); }
  TPagamento* pagamento() const { return FPagamento.get(); }
  void Setpagamento(std::unique_ptr<TPagamento> value) { FPagamento = std::move(value); }
  TValoresTotais* valoresTotais() const { return FValoresTotais.get(); }
  void SetvaloresTotais(std::unique_ptr<TValoresTotais> value) { FValoresTotais = std::move(value); }
  // Present on a new document even when no service is sold, so test its amounts, not the pointer,
  // to see whether it was filled.
  TValoresTotaisISS* valoresTotaisIssqn() const { return FValoresTotaisIssqn.get(); }
  void SetvaloresTotaisIssqn(std::unique_ptr<TValoresTotaisISS> value) { FValoresTotaisIssqn = std::move(value); }
  TInformacoesAdicionais* informacoesAdicionais() const { return FInformacoesAdicionais.get(); }
  void SetinformacoesAdicionais(std::unique_ptr<TInformacoesAdicionais> value) {
    FInformacoesAdicionais = std::move(value);
  }
  const std::vector<std::unique_ptr<TObservacoesContribuinte>>& ObservacoesContribuinte() const {
    return FObservacoesContribuinte;
  }
  // The capital O is in the accessor's name only; the key rule turns FObservacoesContribuinte into
  // observacoesContribuinte.
  std::vector<std::unique_ptr<TObservacoesContribuinte>>& ObservacoesContribuinte() { return FObservacoesContribuinte; }

 private:
  // Registration follows this declaration order, which puts the XML authorisations before the
  // header group. Keep the two in step when a group is added or moved.
  std::vector<std::unique_ptr<TAutorizacoesXML>> FAutorizacoesXML;
  std::unique_ptr<TCabecalho> FCabecalho;
  std::string FCnpjEmitente;
  std::unique_ptr<TDestinatario> FDestinatario;
  std::unique_ptr<TEmitente> FEmitente;
  std::vector<std::unique_ptr<TItens>> FItens;
  std::unique_ptr<TTransporte> FTransporte;
  std::unique_ptr<TPagamento> FPagamento;
  std::unique_ptr<TValoresTotais> FValoresTotais;
  std::unique_ptr<TValoresTotaisISS> FValoresTotaisIssqn;
  std::unique_ptr<TInformacoesAdicionais> FInformacoesAdicionais;
  std::vector<std::unique_ptr<TObservacoesContribuinte>> FObservacoesContribuinte;
};
