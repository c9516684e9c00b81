/*
 * Describes how an NFC-e, Brazil's electronic consumer invoice, is laid out in JSON, and builds
 * its empty object tree. TNfce is the root: its constructor creates the header, parties,
 * transport, payment, totals and additional information, and the issuer and recipient create their
 * own addresses in turn. Each Classe() supplies the key table of one type, built on the first call
 * and shared afterwards, and the root's table refers to members whose types have tables of their
 * own. Values are only mapped: no tax or total is computed or checked here.
 */
#include "issuerapi/Model.NFCe.h"

const TClasseJson& TCabecalho::Classe() {
  using T = TCabecalho;
  // The emission date is registered with DataTexto while its neighbours use Campo, so keep that
  // call when entries are moved or copied. The key IndicadorIntermediador starts with a capital,
  // unlike the others in this table, which is why keys must be copied and not derived from member
  // names.
  static const TClasseJson classe =
      TDescricaoJson<T>("TCabecalho")
          .Campo("FCodigoMunicipioFatoGerador", "codigoMunicipioFatoGerador", &T::FCodigoMunicipioFatoGerador)
          .Campo("FCodigoUfEmitente", "codigoUfEmitente", &T::FCodigoUfEmitente)
          .DataTexto("FDataEmissao", "dataEmissao", &T::FDataEmissao)
          .Campo("FFinalidadeEmissao", "finalidadeEmissao", &T::FFinalidadeEmissao)
          .Campo("FIdentificadorLocalDestino", "identificadorLocalDestino", &T::FIdentificadorLocalDestino)
          .Campo("FIndicadorConsumidorFinal", "indicadorConsumidorFinal", &T::FIndicadorConsumidorFinal)
          .Campo("FIndicadorPresencaComprador", "indicadorPresencaComprador", &T::FIndicadorPresencaComprador)
          .Campo("FIndicadorIntermediador", "IndicadorIntermediador", &T::FIndicadorIntermediador)
          .Campo("FModelo", "modelo", &T::FModelo)
          .Campo("FNaturezaOperacao", "naturezaOperacao", &T::FNaturezaOperacao)
          .Campo("FNumeroDocumento", "numeroDocumento", &T::FNumeroDocumento)
          .Campo("FSerie", "serie", &T::FSerie)
          .Campo("FTipoAmbiente", "tipoAmbiente", &T::FTipoAmbiente)
          .Campo("FTipoEmissao", "tipoEmissao", &T::FTipoEmissao)
          .Campo("FTipoImpressao", "tipoImpressao", &T::FTipoImpressao)
          .Campo("FTipoOperacao", "tipoOperacao", &T::FTipoOperacao)
          .Campo("FRegerada", "regerada", &T::FRegerada)
          .Monta();
  return classe;
}

const TClasseJson& TEndereco::Classe() {
  using T = TEndereco;
  // Issuer and recipient both hold a TEndereco, so changing a key here changes both addresses in
  // the document. The transport block does not use this type's table for its town and state: it
  // has municipio and uf entries of its own.
  static const TClasseJson classe = TDescricaoJson<T>("TEndereco")
                                        .Campo("FBairro", "bairro", &T::FBairro)
                                        .Campo("FCep", "cep", &T::FCep)
                                        .Campo("FCodigoMunicipio", "codigoMunicipio", &T::FCodigoMunicipio)
                                        .Campo("FCodigoPais", "codigoPais", &T::FCodigoPais)
                                        .Campo("FLogradouro", "logradouro", &T::FLogradouro)
                                        .Campo("FNomeMunicipio", "nomeMunicipio", &T::FNomeMunicipio)
                                        .Campo("FNomePais", "nomePais", &T::FNomePais)
                                        .Campo("FNumero", "numero", &T::FNumero)
                                        .Campo("FComplemento", "complemento", &T::FComplemento)
                                        .Campo("FTelefone", "telefone", &T::FTelefone)
                                        .Campo("FUf", "uf", &T::FUf)
                                        .Monta();
  return classe;
}

// Each issuer gets an address of its own, separate from the recipient's, and it can be filled in
// straight after construction.
TEmitente::TEmitente() : FEndereco(std::make_unique<TEndereco>()) {}

const TClasseJson& TEmitente::Classe() {
  using T = TEmitente;
  // The issuer's CNPJ is not in this table. It sits at the root of the document as cnpjEmitente,
  // so code that fills the issuer has to set that member of TNfce as well.
  static const TClasseJson classe = TDescricaoJson<T>("TEmitente")
                                        .Campo("FCnae", "cnae", &T::FCnae)
                                        .Campo("FEndereco", "endereco", &T::FEndereco)
                                        .Campo("FInscricaoEstadual", "inscricaoEstadual", &T::FInscricaoEstadual)
                                        .Campo("FInscricaoMunicipal", "inscricaoMunicipal", &T::FInscricaoMunicipal)
                                        .Campo("FNome", "nome", &T::FNome)
                                        .Campo("FNomeFantasia", "nomeFantasia", &T::FNomeFantasia)
                                        .Campo("FRegimeTributario", "regimeTributario", &T::FRegimeTributario)
                                        .Monta();
  return classe;
}

// The address is allocated even for a consumer who gave none, so test its contents, not the
// pointer, to learn whether there is an address.
TDestinatario::TDestinatario() : FEndereco(std::make_unique<TEndereco>()) {}

const TClasseJson& TDestinatario::Classe() {
  using T = TDestinatario;
  // An identified consumer has either a CPF (a person) or a CNPJ (a company). Both have an entry
  // and nothing here makes them exclusive, so that choice belongs to the code that fills the
  // object.
  static const TClasseJson classe = TDescricaoJson<T>("TDestinatario")
                                        .Campo("FCpf", "cpf", &T::FCpf)
                                        .Campo("FCnpj", "cnpj", &T::FCnpj)
                                        .Campo("FEmail", "email", &T::FEmail)
                                        .Campo("FEndereco", "endereco", &T::FEndereco)
                                        .Campo("FNome", "nome", &T::FNome)
                                        .Monta();
  return classe;
}

const TClasseJson& TIcms::Classe() {
  using T = TIcms;
  // One flat table covers several tax situations. It holds both cst, used under the normal regime,
  // and csosn, used under Simples Nacional, next to the fields for retained substitution tax,
  // effective rates and single-phase taxation. Nothing in it says which group applies, so the code
  // that fills the object decides. Note the lowercase "ad" in the key aliquotaadRem.
  static const TClasseJson classe =
      TDescricaoJson<T>("TIcms")
          .Campo("FAliquota", "aliquota", &T::FAliquota)
          .Campo("FCst", "cst", &T::FCst)
          .Campo("FModalidade", "modalidade", &T::FModalidade)
          .Campo("FOrigem", "origem", &T::FOrigem)
          .Campo("FValor", "valor", &T::FValor)
          .Campo("FValorBase", "valorBase", &T::FValorBase)
          .Campo("FCsosn", "csosn", &T::FCsosn)
          .Campo("FPercentualReducao", "percentualReducao", &T::FPercentualReducao)
          .Campo("FValorDesonerado", "valorDesonerado", &T::FValorDesonerado)
          .Campo("FMotivoDesoneracao", "motivoDesoneracao", &T::FMotivoDesoneracao)
          .Campo("FBaseStRetido", "baseStRetido", &T::FBaseStRetido)
          .Campo("FAliqSuportadaConsFinal", "aliqSuportadaConsFinal", &T::FAliqSuportadaConsFinal)
          .Campo("FValorStRetido", "valorStRetido", &T::FValorStRetido)
          .Campo("FValorSubstituto", "valorSubstituto", &T::FValorSubstituto)
          .Campo("FPercentualReducaoEfetivo", "percentualReducaoEfetivo", &T::FPercentualReducaoEfetivo)
          .Campo("FValorBaseEfetivo", "valorBaseEfetivo", &T::FValorBaseEfetivo)
          .Campo("FAliquotaEfetivo", "aliquotaEfetivo", &T::FAliquotaEfetivo)
          .Campo("FValorEfetivo", "valorEfetivo", &T::FValorEfetivo)
          .Campo("FBaseMonoRet", "baseMonoRet", &T::FBaseMonoRet)
          .Campo("FAliquotaAdRem", "aliquotaadRem", &T::FAliquotaAdRem)
          .Campo("FValorICMSMonoRet", "valorICMSMonoRet", &T::FValorICMSMonoRet)
          .Monta();
  return classe;
}

const TClasseJson& TPis::Classe() {
  // No fields are listed here: Registro receives the class name and returns the finished
  // description, which the static then keeps as in the other classes. A new PIS field therefore
  // has to be added where Registro lists them.
  static const TClasseJson classe = Registro("TPis");
  return classe;
}

const TClasseJson& TCofins::Classe() {
  // This is obtained the same way as for TPis, but kept in a separate static under its own name,
  // so the two taxes remain distinct classes.
  static const TClasseJson classe = Registro("TCofins");
  return classe;
}

const TClasseJson& TIssqn::Classe() {
  using T = TIssqn;
  // The key codigoMunicipioFatoGerador also occurs in TCabecalho. There it belongs to the whole
  // document, here to one item's service tax; they are separate members and neither is copied from
  // the other here.
  static const TClasseJson classe =
      TDescricaoJson<T>("TIssqn")
          .Campo("FValorBase", "valorBase", &T::FValorBase)
          .Campo("FAliquota", "aliquota", &T::FAliquota)
          .Campo("FValor", "valor", &T::FValor)
          .Campo("FCodigoMunicipioFatoGerador", "codigoMunicipioFatoGerador", &T::FCodigoMunicipioFatoGerador)
          .Campo("FCodigoItemListaServico", "codigoItemListaServico", &T::FCodigoItemListaServico)
          .Campo("FValorRetencaoIss", "valorRetencaoIss", &T::FValorRetencaoIss)
          .Campo("FIndicadorExigibilidadeIss", "indicadorExigibilidadeIss", &T::FIndicadorExigibilidadeIss)
          .Campo("FIndicadorIncentivoFiscal", "indicadorIncentivoFiscal", &T::FIndicadorIncentivoFiscal)
          .Monta();
  return classe;
}

const TClasseJson& TAnp::Classe() {
  using T = TAnp;
  // This is the fuel data named after ANP, Brazil's petroleum agency. The three percentages are
  // independent entries, and neither their range nor their sum is checked here.
  static const TClasseJson classe =
      TDescricaoJson<T>("TAnp")
          .Campo("FCodigoProdutoAnp", "codigoProdutoAnp", &T::FCodigoProdutoAnp)
          .Campo("FDescricaoProdutoAnp", "descricaoProdutoAnp", &T::FDescricaoProdutoAnp)
          .Campo("FPercentualGlpDerivado", "percentualGlpDerivado", &T::FPercentualGlpDerivado)
          .Campo("FPercentualGasNatural", "percentualGasNatural", &T::FPercentualGasNatural)
          .Campo("FPercentualGasNaturalInternacional", "percentualGasNaturalInternacional",
                 &T::FPercentualGasNaturalInternacional)
          .Campo("FValorPartidaAnp", "valorPartidaAnp", &T::FValorPartidaAnp)
          .Campo("FUfConsumo", "ufConsumo", &T::FUfConsumo)
          .Monta();
  return classe;
}

// All five groups are allocated for every item, whatever is being sold. An item thus has both
// FIcms and FIssqn, although goods normally bear the first and services the second, so a non-null
// pointer says nothing about which tax applies. The members are initialised in the order the class
// declares them, not in the order of this list.
TItens::TItens()
    : FCofins(std::make_unique<TCofins>()),
      FIcms(std::make_unique<TIcms>()),
      FIssqn(std::make_unique<TIssqn>()),
      FPis(std::make_unique<TPis>()),
      FAnp(std::make_unique<TAnp>()) {}

const TClasseJson& TItens::Classe() {
  using T = TItens;
  // Quantity, unit and unit price each occur twice, once as sold and once as taxed, and neither
  // set is derived from the other. For example, 2 boxes at 24.00 may be taxed as 24 bottles at
  // 2.00: both give 48.00, but the caller has to fill in both sets. The first argument repeats the
  // member's exact spelling, as in FinformacaoAdicionalProduto with its lowercase i.
  static const TClasseJson classe =
      TDescricaoJson<T>("TItens")
          .Campo("FCfop", "cfop", &T::FCfop)
          .Campo("FCodigoEan", "codigoEan", &T::FCodigoEan)
          .Campo("FCodigoEanTributavel", "codigoEanTributavel", &T::FCodigoEanTributavel)
          .Campo("FCodigoNcm", "codigoNcm", &T::FCodigoNcm)
          .Campo("FCest", "cest", &T::FCest)
          .Campo("FCodigoBeneficio", "codigoBeneficio", &T::FCodigoBeneficio)
          .Campo("FCodigoProduto", "codigoProduto", &T::FCodigoProduto)
          .Campo("FCofins", "cofins", &T::FCofins)
          .Campo("FDescricaoProduto", "descricaoProduto", &T::FDescricaoProduto)
          .Campo("FIcms", "icms", &T::FIcms)
          .Campo("FIssqn", "issqn", &T::FIssqn)
          .Campo("FIndicadorIncidenciaProduto", "indicadorIncidenciaProduto", &T::FIndicadorIncidenciaProduto)
          .Campo("FNumeroItem", "numeroItem", &T::FNumeroItem)
          .Campo("FNumeroItemPedido", "numeroItemPedido", &T::FNumeroItemPedido)
          .Campo("FPis", "pis", &T::FPis)
          .Campo("FAnp", "anp", &T::FAnp)
          .Campo("FQuantidade", "quantidade", &T::FQuantidade)
          .Campo("FQuantidadeTributavel", "quantidadeTributavel", &T::FQuantidadeTributavel)
          .Campo("FUnidade", "unidade", &T::FUnidade)
          .Campo("FUnidadeTributavel", "unidadeTributavel", &T::FUnidadeTributavel)
          .Campo("FValorTotal", "valorTotal", &T::FValorTotal)
          .Campo("FValorUnitario", "valorUnitario", &T::FValorUnitario)
          .Campo("FValorDesconto", "valorDesconto", &T::FValorDesconto)
          .Campo("FValorOutrasDespesas", "valorOutrasDespesas", &T::FValorOutrasDespesas)
          .Campo("FValorUnitarioTributavel", "valorUnitarioTributavel", &T::FValorUnitarioTributavel)
          .Campo("FinformacaoAdicionalProduto", "informacaoAdicionalProduto", &T::FinformacaoAdicionalProduto)
          .Monta();
  return classe;
}

const TClasseJson& TValoresTotais::Classe() {
  using T = TValoresTotais;
  // baseMonoRet and valorICMSMonoRet have the same keys as in TIcms, but there they belong to one
  // item and here to the document. Nothing here adds the items up, so the totals must already
  // agree with them when the object is filled.
  static const TClasseJson classe =
      TDescricaoJson<T>("TValoresTotais")
          .Campo("FValorBaseIcms", "valorBaseIcms", &T::FValorBaseIcms)
          .Campo("FValorCofins", "valorCofins", &T::FValorCofins)
          .Campo("FValorDesconto", "valorDesconto", &T::FValorDesconto)
          .Campo("FValorFrete", "valorFrete", &T::FValorFrete)
          .Campo("FValorIcms", "valorIcms", &T::FValorIcms)
          .Campo("FValorIcmsDesonerado", "valorIcmsDesonerado", &T::FValorIcmsDesonerado)
          .Campo("FValorOutrasDespesas", "valorOutrasDespesas", &T::FValorOutrasDespesas)
          .Campo("FValorPis", "valorPis", &T::FValorPis)
          .Campo("FValorProdutosServicos", "valorProdutosServicos", &T::FValorProdutosServicos)
          .Campo("FValorSeguro", "valorSeguro", &T::FValorSeguro)
          .Campo("FValorTotal", "valorTotal", &T::FValorTotal)
          .Campo("FBaseMonoRet", "baseMonoRet", &T::FBaseMonoRet)
          .Campo("FValorICMSMonoRet", "valorICMSMonoRet", &T::FValorICMSMonoRet)
          .Monta();
  return classe;
}

const TClasseJson& TValoresTotaisISS::Classe() {
  using T = TValoresTotaisISS;
  // Service totals are kept apart from TValoresTotais. valorPis, valorCofins and valorRetencaoIss
  // each occur in another table too, with no clash, because each table describes a separate JSON
  // object. The service date uses DataTexto, like the emission date in TCabecalho.
  static const TClasseJson classe =
      TDescricaoJson<T>("TValoresTotaisISS")
          .Campo("FValorServicos", "valorServicos", &T::FValorServicos)
          .Campo("FValorBaseIss", "valorBaseIss", &T::FValorBaseIss)
          .Campo("FValorIss", "valorIss", &T::FValorIss)
          .Campo("FValorPis", "valorPis", &T::FValorPis)
          .Campo("FValorCofins", "valorCofins", &T::FValorCofins)
          .DataTexto("FDataPrestacaoServico", "dataPrestacaoServico", &T::FDataPrestacaoServico)
          .Campo("FValorRetencaoIss", "valorRetencaoIss", &T::FValorRetencaoIss)
          .Monta();
  return classe;
}

const TClasseJson& TFormaPagamentoCartao::Classe() {
  using T = TFormaPagamentoCartao;
  // This cnpj belongs to the card payment. It is a different member from the cnpj of the
  // recipient, the carrier or an XML authorisation.
  static const TClasseJson classe =
      TDescricaoJson<T>("TFormaPagamentoCartao")
          .Campo("FCnpj", "cnpj", &T::FCnpj)
          .Campo("FBandeiraCartao", "bandeiraCartao", &T::FBandeiraCartao)
          .Campo("FNumeroAutorizacao", "numeroAutorizacao", &T::FNumeroAutorizacao)
          .Campo("FTipoIntegracaoPagamento", "tipoIntegracaoPagamento", &T::FTipoIntegracaoPagamento)
          .Monta();
  return classe;
}

// The card part is allocated for every form of payment, cash included, so its presence does not
// mean that a card was used.
TFormaPagamento::TFormaPagamento() : FCartao(std::make_unique<TFormaPagamentoCartao>()) {}

const TClasseJson& TFormaPagamento::Classe() {
  using T = TFormaPagamento;
  // The amount paid is the one value in these tables registered with Moeda; the other amounts,
  // including the change in TPagamento, use Campo. Do not swap the call as if the two were the
  // same.
  static const TClasseJson classe =
      TDescricaoJson<T>("TFormaPagamento")
          .Campo("FIndicadorFormaPagamento", "indicadorFormaPagamento", &T::FIndicadorFormaPagamento)
          .Campo("FTipoPagamento", "tipoPagamento", &T::FTipoPagamento)
          .Moeda("FValorPagamento", "valorPagamento", &T::FValorPagamento)
          .Campo("FCartao", "cartao", &T::FCartao)
          .Monta();
  return classe;
}

const TClasseJson& TPagamento::Classe() {
  using T = TPagamento;
  // Change belongs to the payment as a whole, not to one form of payment. If 50.00 in cash is
  // handed over for a purchase of 47.30, the list holds one entry of 50.00 and valorTroco is 2.70;
  // the subtraction is not done here.
  static const TClasseJson classe = TDescricaoJson<T>("TPagamento")
                                        .Campo("FFormasPagamento", "formasPagamento", &T::FFormasPagamento)
                                        .Campo("FValorTroco", "valorTroco", &T::FValorTroco)
                                        .Monta();
  return classe;
}

const TClasseJson& TTransporte::Classe() {
  using T = TTransporte;
  // The key inscricaoestadual is all lowercase here, while TEmitente uses inscricaoEstadual for
  // its own registration. The two are not interchangeable, so a search for one spelling misses the
  // other.
  static const TClasseJson classe = TDescricaoJson<T>("TTransporte")
                                        .Campo("FModalidadeFrete", "modalidadeFrete", &T::FModalidadeFrete)
                                        .Campo("FCpf", "cpf", &T::FCpf)
                                        .Campo("FCnpj", "cnpj", &T::FCnpj)
                                        .Campo("FNome", "nome", &T::FNome)
                                        .Campo("FInscricaoEstadual", "inscricaoestadual", &T::FInscricaoEstadual)
                                        .Campo("FEndereco", "endereco", &T::FEndereco)
                                        .Campo("FMunicipio", "municipio", &T::FMunicipio)
                                        .Campo("FUf", "uf", &T::FUf)
                                        .Monta();
  return classe;
}

const TClasseJson& TInformacoesAdicionais::Classe() {
  using T = TInformacoesAdicionais;
  // Both keys carry the names of the NF-e layout: infAdFisco is text meant for the tax authority,
  // infCpl is the taxpayer's complementary text.
  static const TClasseJson classe = TDescricaoJson<T>("TInformacoesAdicionais")
                                        .Campo("FInfAdFisco", "infAdFisco", &T::FInfAdFisco)
                                        .Campo("FInfCpl", "infCpl", &T::FInfCpl)
                                        .Monta();
  return classe;
}

const TClasseJson& TObservacoesContribuinte::Classe() {
  using T = TObservacoesContribuinte;
  // Both keys start with a capital, as does ObservacoesContribuinte in the root table that leads
  // here.
  static const TClasseJson classe = TDescricaoJson<T>("TObservacoesContribuinte")
                                        .Campo("FConteudoCampo", "ConteudoCampo", &T::FConteudoCampo)
                                        .Campo("FIdentificacaoCampo", "IdentificacaoCampo", &T::FIdentificacaoCampo)
                                        .Monta();
  return classe;
}

const TClasseJson& TAutorizacoesXML::Classe() {
  using T = TAutorizacoesXML;
  // An authorised reader of the XML is identified by one of the two documents; this table accepts
  // both and does not enforce the choice.
  static const TClasseJson classe =
      TDescricaoJson<T>("TAutorizacoesXML").Campo("FCnpj", "cnpj", &T::FCnpj).Campo("FCpf", "cpf", &T::FCpf).Monta();
  return classe;
}

// The single parts are allocated here, and their constructors run with them: creating FEmitente
// also creates its address, so FEmitente->FEndereco is usable at once. The items, XML
// authorisations and contributor notes are not in the list and are left to their own
// initialisation. If one allocation throws, the parts already built are released and no half-built
// TNfce remains.
TNfce::TNfce()
    : FCabecalho(std::make_unique<TCabecalho>()),
      FDestinatario(std::make_unique<TDestinatario>()),
      FEmitente(std::make_unique<TEmitente>()),
      FTransporte(std::make_unique<TTransporte>()),
      FPagamento(std::make_unique<TPagamento>()),
      FValoresTotais(std::make_unique<TValoresTotais>()),
      FValoresTotaisIssqn(std::make_unique<TValoresTotaisISS>()),
      FInformacoesAdicionais(std::make_unique<TInformacoesAdicionais>()) {}

const TClasseJson& TNfce::Classe() {
  using T = TNfce;
  // A new block needs an entry here and, if it is held through a pointer that callers expect to be
  // set, a line in the constructor too. The service totals are bound to valoresTotaisIssqn
  // although their class is called TValoresTotaisISS.
  static const TClasseJson classe =
      TDescricaoJson<T>("TNfce")
          .Campo("FAutorizacoesXML", "autorizacoesXML", &T::FAutorizacoesXML)
          .Campo("FCabecalho", "cabecalho", &T::FCabecalho)
          .Campo("FCnpjEmitente", "cnpjEmitente", &T::FCnpjEmitente)
          .Campo("FDestinatario", "destinatario", &T::FDestinatario)
          .Campo("FEmitente", "emitente", &T::FEmitente)
          .Campo("FItens", "itens", &T::FItens)
          .Campo("FTransporte", "transporte", &T::FTransporte)
          .Campo("FPagamento", "pagamento", &T::FPagamento)
          .Campo("FValoresTotais", "valoresTotais", &T::FValoresTotais)
          .Campo("FValoresTotaisIssqn", "valoresTotaisIssqn", &T::FValoresTotaisIssqn)
          .Campo("FInformacoesAdicionais", "informacoesAdicionais", &T::FInformacoesAdicionais)
          .Campo("FObservacoesContribuinte", "ObservacoesContribuinte", &T::FObservacoesContribuinte)
          .Monta();
  return classe;
}
