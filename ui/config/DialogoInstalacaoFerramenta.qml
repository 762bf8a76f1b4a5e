import QtQuick
import Vexora.Comum
import Vexora.Config

// The automatic installation of a program (`mostrarInstalacaoFerramenta`):
// a tap outside does not close it; it ends with true only through
// "Concluir" after a success.
DialogoVexora {
    id: dialogo
    objectName: "DialogoInstalacaoFerramenta"
    signal terminou(bool instalado)
    width: 520
    title: Idioma.t("Instalar") + " " + vm.nome
    focoInicial: vm.trabalhando ? cancelar : vm.sucesso ? concluir : fechar
    InstalacaoFerramentaState { id: vm }
    readonly property InstalacaoFerramentaState estado: vm

    function abrir(comando: string) {
        vm.iniciar(comando)
        open()
    }
    function acabar(instalado: bool) {
        close()
        terminou(instalado)
    }

    Column {
        width: 470
        spacing: 10
        Icone {
            nome: vm.trabalhando ? "baixar" : vm.sucesso ? "certo" : "aviso"
            cor: vm.trabalhando ? Tema.primaria : vm.sucesso ? "#16A34A" : Tema.erro
            lado: 30
            Accessible.ignored: true
        }
        RotuloDoAjuste {
            width: parent.width
            text: Idioma.t("O Vexora usa o instalador oficial. A tarefa continua protegida mesmo sem o Git.")
            fraco: true
        }
        BarraDeProgresso {
            visible: vm.trabalhando
            width: parent.width
            indeterminate: true
            Accessible.name: Idioma.t("Instalando")
        }
        Rectangle {
            visible: !vm.trabalhando
            width: parent.width
            height: 2
            color: vm.sucesso ? "#16A34A" : Tema.erro
        }
        RotuloDoAjuste {
            objectName: "instalacao-etapa"
            width: parent.width
            text: Idioma.t(vm.etapa)
            negrito: true
        }
        RotuloDoAjuste {
            objectName: "instalacao-detalhe"
            visible: vm.detalhe !== ""
            width: parent.width
            text: vm.detalhe
            tamanho: 11.5
            fraco: true
            maximumLineCount: 5
            elide: Text.ElideRight
        }
    }

    footer: BotoesDoDialogo {
        Botao {
            id: concluir
            objectName: "instalacao-concluir"
            visible: !vm.trabalhando && vm.sucesso
            highlighted: true
            text: Idioma.t("Concluir")
            onClicked: dialogo.acabar(true)
        }
        Botao {
            objectName: "instalacao-tentar"
            visible: !vm.trabalhando && !vm.sucesso
            text: Idioma.t("Tentar novamente")
            onClicked: vm.iniciar(vm.comando)
        }
        Botao {
            id: fechar
            objectName: "instalacao-fechar"
            visible: !vm.trabalhando && !vm.sucesso
            text: Idioma.t("Fechar")
            onClicked: dialogo.acabar(false)
        }
        Botao {
            id: cancelar
            objectName: "instalacao-cancelar"
            visible: vm.trabalhando
            text: Idioma.t("Cancelar")
            onClicked: {
                vm.cancelar()
                dialogo.acabar(false)
            }
        }
    }
}
