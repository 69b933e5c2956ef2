// The block of a typed figure as LLVM IR, optimised and compiled by ORC's
// LLJIT for the processor it runs on.
//
// What keeps it bit-identical to the interpreter:
// - every node becomes the one IEEE operation evaluateNode does (fadd, fsub,
//   fmul, fdiv, fneg, fcmp and select), with no fast-math flags, and the
//   target told never to fuse a multiply and an add (AllowFPOpFusion Strict);
// - sqrt, fabs, floor and ceil are LLVM's intrinsics, which are exact;
// - sin, pow and the other functions of the C library are declared under
//   names LLVM does not know (quillon_sin, ...) and bound to the C library's
//   own functions, the very ones std::sin and the rest call: LLVM can neither
//   fold them nor rewrite them (pow(x, 2.0) into x*x, pow(2.0, x) into
//   exp2(x), which round otherwise);
// - the RK4 step's half and sixth are worked out here in double, as the
//   stepper does, and enter the code as constants.
// Constant folding of the remaining operations rounds as the processor does.
#include "formula/CompiledFigure.h"

#include <llvm/Config/llvm-config.h>
#include <llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h>
#include <llvm/ExecutionEngine/Orc/LLJIT.h>
#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Intrinsics.h>
#include <llvm/IR/LLVMContext.h>
#include <llvm/IR/Module.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Passes/PassBuilder.h>
#include <llvm/Support/TargetSelect.h>
#include <llvm/Support/raw_ostream.h>
#include <llvm/Target/TargetMachine.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace quillon::formula {

namespace {

using Fn1 = double (*)(double);
using Fn2 = double (*)(double, double);

// The C library's functions the formulas call, under the names the code knows them by.
struct LibraryFunction {
    Op op;
    const char* name;
    void* address;
};
const LibraryFunction kLibrary[] = {
    {Op::Sin, "quillon_sin", reinterpret_cast<void*>(static_cast<Fn1>(&::sin))},
    {Op::Cos, "quillon_cos", reinterpret_cast<void*>(static_cast<Fn1>(&::cos))},
    {Op::Tan, "quillon_tan", reinterpret_cast<void*>(static_cast<Fn1>(&::tan))},
    {Op::Asin, "quillon_asin", reinterpret_cast<void*>(static_cast<Fn1>(&::asin))},
    {Op::Acos, "quillon_acos", reinterpret_cast<void*>(static_cast<Fn1>(&::acos))},
    {Op::Atan, "quillon_atan", reinterpret_cast<void*>(static_cast<Fn1>(&::atan))},
    {Op::Sinh, "quillon_sinh", reinterpret_cast<void*>(static_cast<Fn1>(&::sinh))},
    {Op::Cosh, "quillon_cosh", reinterpret_cast<void*>(static_cast<Fn1>(&::cosh))},
    {Op::Tanh, "quillon_tanh", reinterpret_cast<void*>(static_cast<Fn1>(&::tanh))},
    {Op::Exp, "quillon_exp", reinterpret_cast<void*>(static_cast<Fn1>(&::exp))},
    {Op::Log, "quillon_log", reinterpret_cast<void*>(static_cast<Fn1>(&::log))},
    {Op::Power, "quillon_pow", reinterpret_cast<void*>(static_cast<Fn2>(&::pow))},
    {Op::Atan2, "quillon_atan2", reinterpret_cast<void*>(static_cast<Fn2>(&::atan2))},
};

bool interpretAsked()
{
    const char* value = std::getenv("QUILLON_INTERPRET");
    return value && *value && std::string(value) != "0";
}

std::string errorText(llvm::Error error)
{
    std::string text;
    llvm::raw_string_ostream out(text);
    out << error;
    out.flush();
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

// The one JIT of the process, started on first use and never stopped (the
// code it made may run until the process ends). All its work is done under
// its lock: compilations take milliseconds and are rare.
struct Jit {
    std::mutex lock;
    std::unique_ptr<llvm::orc::LLJIT> jit;
    std::unique_ptr<llvm::TargetMachine> machine;  // for the optimiser's cost model
    std::string failure;                             // why it did not start
    std::string cpu;
    uint64_t modules = 0;

    Jit()
    {
        llvm::InitializeNativeTarget();
        llvm::InitializeNativeTargetAsmPrinter();
        auto builder = llvm::orc::JITTargetMachineBuilder::detectHost();
        if (!builder) {
            failure = "the host's processor is not known to LLVM: " + errorText(builder.takeError());
            return;
        }
        builder->getOptions().AllowFPOpFusion = llvm::FPOpFusion::Strict;
        builder->setCodeGenOptLevel(llvm::CodeGenOpt::Default);
        cpu = builder->getCPU();
        auto made = builder->createTargetMachine();
        if (!made) {
            failure = errorText(made.takeError());
            return;
        }
        machine = std::move(*made);
        auto started = llvm::orc::LLJITBuilder().setJITTargetMachineBuilder(std::move(*builder)).create();
        if (!started) {
            failure = errorText(started.takeError());
            return;
        }
        jit = std::move(*started);
        llvm::orc::SymbolMap symbols;
        for (const LibraryFunction& f : kLibrary)
            symbols[jit->mangleAndIntern(f.name)] = llvm::JITEvaluatedSymbol(
                llvm::pointerToJITTargetAddress(f.address),
                llvm::JITSymbolFlags::Exported | llvm::JITSymbolFlags::Callable);
        if (llvm::Error error = jit->getMainJITDylib().define(llvm::orc::absoluteSymbols(std::move(symbols)))) {
            failure = errorText(std::move(error));
            jit.reset();
        }
    }
};

Jit& theJit()
{
    static Jit* const jit = new Jit();  // never destroyed: code it made may run at exit
    return *jit;
}

// What is wrong with a figure's nodes for the code, or nothing. The reader
// makes none of these; a figure put together by hand might.
std::string figureFault(const FormulaFigure& figure, int lanes)
{
    if (lanes < 1 || lanes > kMaxLanes)
        return "a block steps 1 to " + std::to_string(kMaxLanes) + " lanes, not " + std::to_string(lanes);
    const size_t count = figure.nodes.size();
    for (size_t k = 0; k < count; ++k) {
        const Node& n = figure.nodes[k];
        const int operands = operandCount(n.op);
        if ((operands > 0 && n.a >= k) || (operands > 1 && n.b >= k) || (operands > 2 && n.c >= k))
            return "node " + std::to_string(k) + " reads a node after it";
        if (n.op == Op::Variable && n.index >= kMaxVariables)
            return "node " + std::to_string(k) + " reads no variable";
        if (n.op == Op::Parameter && n.index >= figure.parameters.size())
            return "node " + std::to_string(k) + " reads no parameter";
        if (n.op > Op::If)
            return "node " + std::to_string(k) + " has no operation";
    }
    for (const int32_t e : figure.equation)
        if (e < -1 || (e >= 0 && static_cast<size_t>(e) >= count))
            return "an equation is no node";
    for (const int k : figure.show)
        if (k < 0 || k >= kMaxVariables)
            return "the figure shows no variable";
    return {};
}

using Lanes = std::array<std::array<llvm::Value*, kMaxVariables>, kMaxLanes>;

// Writes the block's IR: the lanes' states loaded before the loop, stepped in
// it node by node (each node for every lane in turn) and stored after it.
class BlockWriter {
public:
    BlockWriter(const FormulaFigure& figure, int lanes, bool depth, llvm::Module& module)
        : figure_(figure), lanes_(lanes), module_(module), context_(module.getContext()), b_(context_)
    {
        double_ = b_.getDoubleTy();
        shown_ = {figure.show[0], figure.show[1]};
        if (depth)
            shown_.push_back(figure.depthVariable());
    }

    llvm::Function* write(const std::string& name)
    {
        llvm::Type* pointer = llvm::PointerType::getUnqual(double_);
        llvm::FunctionType* type =
            llvm::FunctionType::get(b_.getVoidTy(), {pointer, pointer, pointer, b_.getInt64Ty()}, false);
        function_ = llvm::Function::Create(type, llvm::Function::ExternalLinkage, name, module_);
        function_->addFnAttr(llvm::Attribute::NoUnwind);
        for (unsigned k = 0; k < 3; ++k)
            function_->addParamAttr(k, llvm::Attribute::NoAlias);
        auto argument = function_->arg_begin();
        llvm::Value* states = argument++;
        llvm::Value* parameters = argument++;
        llvm::Value* points = argument++;
        llvm::Value* steps = argument++;

        llvm::BasicBlock* entry = llvm::BasicBlock::Create(context_, "entry", function_);
        llvm::BasicBlock* loop = llvm::BasicBlock::Create(context_, "loop", function_);
        llvm::BasicBlock* done = llvm::BasicBlock::Create(context_, "done", function_);

        b_.SetInsertPoint(entry);
        // The parameters do not change during a block: read once.
        parameters_.assign(figure_.parameters.size(), nullptr);
        for (const Node& n : figure_.nodes)
            if (n.op == Op::Parameter && !parameters_[n.index])
                parameters_[n.index] = b_.CreateLoad(double_, b_.CreateConstGEP1_64(double_, parameters, n.index));
        Lanes before{};
        for (int l = 0; l < lanes_; ++l)
            for (int k = 0; k < kMaxVariables; ++k)
                before[l][k] = b_.CreateLoad(double_, stateAddress(states, l, k));
        b_.CreateCondBr(b_.CreateICmpNE(steps, b_.getInt64(0)), loop, done);

        // The loop: the step count and each lane's changing variables carried round.
        b_.SetInsertPoint(loop);
        llvm::PHINode* step = b_.CreatePHI(b_.getInt64Ty(), 2);
        step->addIncoming(b_.getInt64(0), entry);
        Lanes state = before;
        std::vector<std::pair<llvm::PHINode*, std::pair<int, int>>> carried;
        for (int l = 0; l < lanes_; ++l)
            for (int k = 0; k < kMaxVariables; ++k)
                if (figure_.hasVariable(k)) {
                    llvm::PHINode* phi = b_.CreatePHI(double_, 2);
                    phi->addIncoming(before[l][k], entry);
                    state[l][k] = phi;
                    carried.push_back({phi, {l, k}});
                }
        const Lanes after = figure_.kind == FormulaKind::Map ? mapStep(state) : flowStep(state);
        // The shown variables of every lane (and the depth variable), lane after lane.
        const int written = static_cast<int>(shown_.size());
        llvm::Value* first = b_.CreateMul(step, b_.getInt64(written * lanes_));
        for (int l = 0; l < lanes_; ++l)
            for (int k = 0; k < written; ++k)
                b_.CreateStore(after[l][shown_[static_cast<size_t>(k)]],
                               b_.CreateGEP(double_, points, b_.CreateAdd(first, b_.getInt64(written * l + k))));
        llvm::Value* next = b_.CreateAdd(step, b_.getInt64(1));
        step->addIncoming(next, loop);
        for (auto& [phi, at] : carried)
            phi->addIncoming(after[at.first][at.second], loop);
        b_.CreateCondBr(b_.CreateICmpNE(next, steps), loop, done);

        b_.SetInsertPoint(done);
        std::vector<llvm::PHINode*> last;
        for (auto& [phi, at] : carried) {
            last.push_back(b_.CreatePHI(double_, 2));
            last.back()->addIncoming(before[at.first][at.second], entry);
            last.back()->addIncoming(after[at.first][at.second], loop);
        }
        for (size_t k = 0; k < carried.size(); ++k)
            b_.CreateStore(last[k], stateAddress(states, carried[k].second.first, carried[k].second.second));
        b_.CreateRetVoid();
        return function_;
    }

private:
    llvm::Value* stateAddress(llvm::Value* states, int lane, int variable)
    {
        return b_.CreateConstGEP1_64(double_, states, static_cast<uint64_t>(lane * kMaxVariables + variable));
    }

    llvm::Value* number(double value) { return llvm::ConstantFP::get(double_, value); }

    // The equations' values at each lane's state: a map's next point, a flow's
    // derivative (the variables without an equation keep their value and have no derivative).
    Lanes evaluate(const Lanes& state)
    {
        const std::vector<Node>& nodes = figure_.nodes;
        std::vector<std::array<llvm::Value*, kMaxLanes>> values(nodes.size());
        for (size_t k = 0; k < nodes.size(); ++k)
            for (int l = 0; l < lanes_; ++l)
                values[k][l] = node(nodes[k], values, l, state[l]);
        Lanes out{};
        for (int l = 0; l < lanes_; ++l)
            for (int k = 0; k < kMaxVariables; ++k)
                out[l][k] = figure_.hasVariable(k) ? values[figure_.equation[k]][l] : nullptr;
        return out;
    }

    Lanes mapStep(const Lanes& s)
    {
        const Lanes next = evaluate(s);
        Lanes out = s;
        for (int l = 0; l < lanes_; ++l)
            for (int k = 0; k < kMaxVariables; ++k)
                if (figure_.hasVariable(k))
                    out[l][k] = next[l][k];
        return out;
    }

    // t = s + half*k1; t = s + half*k2; t = s + dt*k3; then
    // s + sixth*(((k1 + 2*k2) + 2*k3) + k4), as the stepper writes it.
    Lanes flowStep(const Lanes& s)
    {
        const double dt = figure_.dt, half = dt * 0.5, sixth = dt / 6;
        const auto towards = [&](const Lanes& slope, double by) {
            Lanes t = s;
            for (int l = 0; l < lanes_; ++l)
                for (int k = 0; k < kMaxVariables; ++k)
                    if (figure_.hasVariable(k))
                        t[l][k] = b_.CreateFAdd(s[l][k], b_.CreateFMul(number(by), slope[l][k]));
            return t;
        };
        const Lanes k1 = evaluate(s);
        const Lanes k2 = evaluate(towards(k1, half));
        const Lanes k3 = evaluate(towards(k2, half));
        const Lanes k4 = evaluate(towards(k3, dt));
        Lanes out = s;
        for (int l = 0; l < lanes_; ++l)
            for (int k = 0; k < kMaxVariables; ++k)
                if (figure_.hasVariable(k)) {
                    llvm::Value* sum = b_.CreateFAdd(k1[l][k], b_.CreateFMul(number(2), k2[l][k]));
                    sum = b_.CreateFAdd(sum, b_.CreateFMul(number(2), k3[l][k]));
                    sum = b_.CreateFAdd(sum, k4[l][k]);
                    out[l][k] = b_.CreateFAdd(s[l][k], b_.CreateFMul(number(sixth), sum));
                }
        return out;
    }

    llvm::Value* call(Op op, llvm::ArrayRef<llvm::Value*> operands)
    {
        for (const LibraryFunction& f : kLibrary)
            if (f.op == op) {
                llvm::Function* callee = module_.getFunction(f.name);
                if (!callee) {
                    std::vector<llvm::Type*> types(operands.size(), double_);
                    callee = llvm::Function::Create(llvm::FunctionType::get(double_, types, false),
                                                    llvm::Function::ExternalLinkage, f.name, module_);
                    // Pure for the optimiser: the same operands give the same
                    // value, so repeated calls may be merged and calls on the
                    // parameters alone moved out of the loop.
                    callee->addFnAttr(llvm::Attribute::ReadNone);
                    callee->addFnAttr(llvm::Attribute::NoUnwind);
                    callee->addFnAttr(llvm::Attribute::WillReturn);
                }
                return b_.CreateCall(callee, operands);
            }
        return nullptr;
    }

    llvm::Value* intrinsic(llvm::Intrinsic::ID id, llvm::Value* a)
    {
        return b_.CreateCall(llvm::Intrinsic::getDeclaration(&module_, id, {double_}), {a});
    }

    // One node for one lane: evaluateNode's operation, and nothing else.
    llvm::Value* node(const Node& n, const std::vector<std::array<llvm::Value*, kMaxLanes>>& values, int lane,
                      const std::array<llvm::Value*, kMaxVariables>& variables)
    {
        const int operands = operandCount(n.op);
        llvm::Value* a = operands > 0 ? values[n.a][lane] : nullptr;
        llvm::Value* b = operands > 1 ? values[n.b][lane] : nullptr;
        llvm::Value* zero = number(0);
        const auto truth = [&](llvm::Value* condition) { return b_.CreateSelect(condition, number(1), zero); };
        switch (n.op) {
        case Op::Number: return number(n.value);
        case Op::Variable: return variables[n.index];
        case Op::Parameter: return parameters_[n.index];
        case Op::Negate: return b_.CreateFNeg(a);
        case Op::Add: return b_.CreateFAdd(a, b);
        case Op::Subtract: return b_.CreateFSub(a, b);
        case Op::Multiply: return b_.CreateFMul(a, b);
        case Op::Divide: return b_.CreateFDiv(a, b);
        case Op::WholePower: {
            llvm::Value* square = b_.CreateFMul(a, a);
            return n.index == 2 ? square : n.index == 3 ? b_.CreateFMul(square, a) : b_.CreateFMul(square, square);
        }
        case Op::Power:
        case Op::Atan2: return call(n.op, {a, b});
        case Op::Sin:
        case Op::Cos:
        case Op::Tan:
        case Op::Asin:
        case Op::Acos:
        case Op::Atan:
        case Op::Sinh:
        case Op::Cosh:
        case Op::Tanh:
        case Op::Exp:
        case Op::Log: return call(n.op, {a});
        case Op::Sqrt: return intrinsic(llvm::Intrinsic::sqrt, a);
        case Op::Abs: return intrinsic(llvm::Intrinsic::fabs, a);
        case Op::Floor: return intrinsic(llvm::Intrinsic::floor, a);
        case Op::Ceil: return intrinsic(llvm::Intrinsic::ceil, a);
        case Op::Sign:
            return b_.CreateSelect(b_.CreateFCmpOGT(a, zero), number(1),
                                   b_.CreateSelect(b_.CreateFCmpOLT(a, zero), number(-1), zero));
        case Op::Min: return b_.CreateSelect(b_.CreateFCmpOLT(a, b), a, b);
        case Op::Max: return b_.CreateSelect(b_.CreateFCmpOGT(a, b), a, b);
        case Op::Mod:
            return b_.CreateFSub(a, b_.CreateFMul(b, intrinsic(llvm::Intrinsic::floor, b_.CreateFDiv(a, b))));
        case Op::Less: return truth(b_.CreateFCmpOLT(a, b));
        case Op::LessEqual: return truth(b_.CreateFCmpOLE(a, b));
        case Op::Greater: return truth(b_.CreateFCmpOGT(a, b));
        case Op::GreaterEqual: return truth(b_.CreateFCmpOGE(a, b));
        case Op::Equal: return truth(b_.CreateFCmpOEQ(a, b));
        // a < b || a > b: ordered and unequal
        case Op::NotEqual: return truth(b_.CreateFCmpONE(a, b));
        case Op::If: return b_.CreateSelect(b_.CreateFCmpONE(a, zero), b, values[n.c][lane]);
        }
        return zero;
    }

    const FormulaFigure& figure_;
    const int lanes_;
    std::vector<int> shown_;
    llvm::Module& module_;
    llvm::LLVMContext& context_;
    llvm::IRBuilder<> b_;
    llvm::Type* double_ = nullptr;
    llvm::Function* function_ = nullptr;
    std::vector<llvm::Value*> parameters_;
};

// The default -O2 pipeline, with the target's cost model.
void optimise(llvm::Module& module, llvm::TargetMachine* machine)
{
    llvm::LoopAnalysisManager loops;
    llvm::FunctionAnalysisManager functions;
    llvm::CGSCCAnalysisManager cgscc;
    llvm::ModuleAnalysisManager modules;
    llvm::PassBuilder builder(machine);
    builder.registerModuleAnalyses(modules);
    builder.registerCGSCCAnalyses(cgscc);
    builder.registerFunctionAnalyses(functions);
    builder.registerLoopAnalyses(loops);
    builder.crossRegisterProxies(loops, functions, cgscc, modules);
    builder.buildPerModuleDefaultPipeline(llvm::OptimizationLevel::O2).run(module, modules);
}

}  // namespace

struct CompiledBlock::Code {
    llvm::orc::ResourceTrackerSP tracker;
    BlockFunction function = nullptr;
};

CompiledBlock::CompiledBlock(std::unique_ptr<Code> code) : code_(std::move(code)) {}

CompiledBlock::~CompiledBlock()
{
    Jit& jit = theJit();
    const std::lock_guard<std::mutex> hold(jit.lock);
    if (code_ && code_->tracker)
        llvm::consumeError(code_->tracker->remove());
}

BlockFunction CompiledBlock::function() const { return code_->function; }

std::string compilerStatus()
{
    if (interpretAsked())
        return "formulas are interpreted: QUILLON_INTERPRET is set";
    Jit& jit = theJit();
    if (!jit.jit)
        return "formulas are interpreted: LLVM's JIT did not start (" + jit.failure + ")";
    return "formulas compiled with LLVM " + std::to_string(LLVM_VERSION_MAJOR) + " for this processor (" + jit.cpu + ")";
}

std::unique_ptr<CompiledBlock> compileBlock(const FormulaFigure& figure, int lanes, std::string* why, bool depth)
{
    const auto refuse = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return nullptr;
    };
    if (interpretAsked())
        return refuse(compilerStatus());
    if (std::string fault = figureFault(figure, lanes); !fault.empty())
        return refuse(fault);
    if (depth && figure.depthVariable() < 0)
        return refuse("a figure of two variables has no depth");
    Jit& jit = theJit();
    if (!jit.jit)
        return refuse(compilerStatus());

    const std::lock_guard<std::mutex> hold(jit.lock);
    auto context = std::make_unique<llvm::LLVMContext>();
    auto module = std::make_unique<llvm::Module>("figure", *context);
    module->setDataLayout(jit.jit->getDataLayout());
    module->setTargetTriple(jit.jit->getTargetTriple().str());
    const std::string name = "quillon_block_" + std::to_string(++jit.modules);
    llvm::Function* function = BlockWriter(figure, lanes, depth, *module).write(name);
    function->addFnAttr("target-cpu", jit.machine->getTargetCPU());
    function->addFnAttr("target-features", jit.machine->getTargetFeatureString());
    std::string broken;
    llvm::raw_string_ostream brokenOut(broken);
    if (llvm::verifyModule(*module, &brokenOut))
        return refuse("the figure's code does not verify: " + brokenOut.str());
    optimise(*module, jit.machine.get());

    auto code = std::make_unique<CompiledBlock::Code>();
    code->tracker = jit.jit->getMainJITDylib().createResourceTracker();
    if (llvm::Error error = jit.jit->addIRModule(code->tracker,
                                                 llvm::orc::ThreadSafeModule(std::move(module), std::move(context))))
        return refuse("LLVM did not take the figure's code: " + errorText(std::move(error)));
    auto address = jit.jit->lookup(name);
    if (!address) {
        const std::string reason = "LLVM did not compile the figure's code: " + errorText(address.takeError());
        llvm::consumeError(code->tracker->remove());
        return refuse(reason);
    }
    code->function = address->toPtr<BlockFunction>();
    return std::make_unique<CompiledBlock>(std::move(code));
}

BlockFunction compiledBlock(const FormulaFigure& figure, int lanes, bool depth)
{
    if (interpretAsked())
        return nullptr;
    // The figure's text is its identity: the same text, the same code. A
    // figure that cannot be compiled is remembered too, as nothing. The list
    // is held only to find or add an entry: a thread asking for code already
    // made does not wait for another's compilation, and threads asking for
    // the same figure at once wait for the one compilation.
    struct Entry {
        std::once_flag once;
        std::unique_ptr<CompiledBlock> block;
    };
    static std::mutex lock;
    static auto* const made = new std::map<std::string, std::shared_ptr<Entry>>();
    const std::string key = std::to_string(lanes) + (depth ? " depth" : "") + "\n" + figureText(figure);
    std::shared_ptr<Entry> entry;
    {
        const std::lock_guard<std::mutex> hold(lock);
        std::shared_ptr<Entry>& slot = (*made)[key];
        if (!slot)
            slot = std::make_shared<Entry>();
        entry = slot;
    }
    std::call_once(entry->once, [&] { entry->block = compileBlock(figure, lanes, nullptr, depth); });
    return entry->block ? entry->block->function() : nullptr;
}

}  // namespace quillon::formula
